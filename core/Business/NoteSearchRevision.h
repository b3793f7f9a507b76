#pragma once

#include <cstdint>

// Revisions of what the note filter reads of a note: its text, name, tags and folder. Numbers
// come from one counter, so no two notes ever carry the same revision, not even a note made at
// the address of a freed one.
std::uint64_t nextNoteSearchRevision();

// Counts the changes of those fields in any note; a change is counted only after the note holds
// its new revision, so whoever reads this first and the notes' revisions after sees every change
// counted so far.
std::uint64_t noteSearchChanges();
void countNoteSearchChange();
