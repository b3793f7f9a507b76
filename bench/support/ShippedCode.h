#pragma once

#include <QString>
#include <QStringList>

// Real code for the highlighter benchmarks: cuts of the source files the system's packages put
// under /usr/share, /usr/lib, /usr/include and /usr/src (scripts/install-bench-code adds
// languages a base system lacks), found when the benchmark runs (nothing is copied
// into the project). Each language has path patterns in order of preference; files that are not
// UTF-8 text or that look minified are passed over.
namespace ShippedCode {

struct Block {
    QString code;         // whole lines, every one ending in a line feed
    int lines = 0;
    QStringList files;    // the files the cuts come from
    bool repeated = false; // the cuts were too few and are taken again to reach the length
};

// About `lines` lines of the language registered as `id`, cut from at most a few hundred lines
// of each file in turn; empty when no file of the language is installed.
Block forLanguage(const QString &id, int lines);

// The ids that have patterns, which are all the registered ones.
QStringList languages();

}
