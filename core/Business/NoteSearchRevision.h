#pragma once

#include <cstdint>

// Revisions of what the note filter and the list's order read of a note: its text, name, tags and
// folder, and its title, file name, dates, pin and lock. Numbers come from one counter, so no two
// notes ever carry the same revision, not even a note made at the address of a freed one.
std::uint64_t nextNoteSearchRevision();

// Counts the changes of those fields in any note; a change is counted only after the note holds
// its new revision, so whoever reads this first and the notes' revisions after sees every change
// counted so far.
std::uint64_t noteSearchChanges();
void countNoteSearchChange();

// The same for the fields only the list's order reads, and for a note's new fold, counted
// apart: whoever watches the filter's fields (the sidebar's tags) has no use for these.
std::uint64_t noteOrderChanges();
void countNoteOrderChange();
