#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// A library as a person's looks after some years: notes of 1 to 8 KB with headings, tagged
// paragraphs, task lists and fenced code in several languages, spread over nested folders
// ("Area 03/Sub 12") and the root, most of them plain ASCII, some with accented words, a few
// with other scripts and emoji. The same seed writes the same files.
namespace PersonalLibrary {

// Writes `count` notes below `root` (created when missing); answers their paths.
QStringList write(const QString &root, int count, std::uint32_t seed = 80);

// One note's text of about `bytes` UTF-8 bytes, drawn with `seed`.
QByteArray noteText(std::uint32_t seed, int bytes);

// The floor of every start-up: what a small C program does to walk the folders below `root` and
// read every file once, with nothing kept. Answers the bytes read.
std::uint64_t walkAndReadEveryFile(const QString &root);

// The resident memory of this process (VmRSS) in bytes; 0 when it cannot be read.
std::uint64_t residentBytes();

}
