/*
 * Writes a library of Markdown notes spread over a tree of folders, reads such a tree back through
 * plain system calls, and reports the memory the process holds. The text comes from seeded
 * generators: one draws the size of each note, and a fresh one per note, seeded from the library's
 * seed and the note's number, draws its words. A note can therefore be made again alone, without
 * those before it. Folders depend on the note's number only, not on the seed.
 */
#include "bench/support/PersonalLibrary.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// With the subfolders below this makes 10 areas and 150 subfolders, 161 places for a note when the
// root is counted.
constexpr int areaCount = 10;
// Under the 200 folders a library scan takes by default.
constexpr int subsPerArea = 15;

// Common words, drawn most of the time.
const std::array<const char *, 96> plainWords{
    "the",      "and",     "with",     "from",     "about",    "after",   "before",  "again",   "meeting",
    "plan",     "idea",    "garden",   "recipe",   "budget",   "travel",  "project", "reading", "notes",
    "weekly",   "review",  "question", "answer",   "client",   "server",  "release", "draft",   "letter",
    "invoice",  "holiday", "school",   "doctor",   "train",    "ticket",  "market",  "coffee",  "bread",
    "summer",   "winter",  "morning",  "evening",  "friday",   "monday",  "report",  "design",  "test",
    "build",    "deploy",  "backup",   "keyboard", "window",   "folder",  "search",  "update",  "version",
    "branch",   "commit",  "quarter",  "figures",  "team",     "office",  "call",    "email",   "phone",
    "list",     "shopping", "milk",    "apples",   "lemons",   "flour",   "butter",  "yellow",  "green",
    "small",    "large",   "quick",    "slow",     "early",    "late",    "should",  "would",   "could",
    "maybe",    "really",  "still",    "every",    "other",    "first",   "second",  "third",   "last",
    "next",     "week",    "month",    "year",     "people",   "family",
};
// Words a person writes now and then that are not ASCII.
const std::array<const char *, 16> accentedWords{
    "café",   "Zürich", "naïve",   "über",   "façade", "jalapeño", "résumé", "Straße",
    "İzmir",  "crème",  "brûlée",  "Ærø",    "Malmö",  "señor",    "Köln",   "déjà",
};
// Rarer still: other scripts and emoji.
const std::array<const char *, 8> otherScripts{
    "東京", "日本語のメモ", "Москва", "αβγ", "😀", "🚀 launch", "한국어", "שלום",
};
// Names and words of one's own, each in a few notes only; "kalvor" is one of them.
const std::array<const char *, 24> rareWords{
    "kalvor",   "brenwick", "tolsey",   "marrowby", "quintell", "dravik",  "pelloran", "sunnamere",
    "vostrel",  "hallowick", "jennet",  "orrisby",  "thimbrel", "castigan", "welloway", "ombriel",
    "fenshaw",  "grisdale", "lunnett",  "ashcombe", "ketterby", "morlach", "pinnegar", "zeffirin",
};
const std::array<const char *, 12> tags{
    "#work",  "#home",     "#reading", "#project/alpha", "#project/beta", "#travel",
    "#ideas", "#recipes",  "#health",  "#work/meetings", "#finance",      "#later",
};

// The lines are drawn singly and in random order by block(), so a sample gives the look of a
// language and not a program that runs.
struct CodeSample {
    const char *language;
    std::array<const char *, 8> lines;
};
const std::array<CodeSample, 6> codeSamples{{
    {"cpp",
     {"#include <vector>", "int sum(const std::vector<int> &values) {", "    int total = 0;",
      "    for (const int value : values)", "        total += value; // running total", "    return total;", "}",
      "static_assert(sizeof(int) >= 4, \"int is too small\");"}},
    {"python",
     {"import json", "def load(path):", "    with open(path) as file:", "        return json.load(file)",
      "class Point:", "    def __init__(self, x, y):", "        self.x, self.y = x, y", "print(load('data.json'))"}},
    {"bash",
     {"#!/bin/sh", "set -eu", "for file in *.md; do", "  grep -n 'TODO' \"$file\" || true", "done",
      "tar czf backup.tgz \"$HOME/notes\"", "echo \"done at $(date)\"", "export PATH=\"$HOME/bin:$PATH\""}},
    {"json",
     {"{", "  \"name\": \"quirnel\",", "  \"version\": 3,", "  \"tags\": [\"a\", \"b\"],", "  \"enabled\": true,",
      "  \"ratio\": 0.25,", "  \"owner\": null", "}"}},
    {"sql",
     {"SELECT id, title FROM notes", "WHERE modified > '2024-01-01'", "ORDER BY modified DESC", "LIMIT 20;",
      "CREATE INDEX notes_title ON notes(title);", "UPDATE notes SET pinned = 1 WHERE id = 7;",
      "DELETE FROM tags WHERE count = 0;", "INSERT INTO tags(name) VALUES ('work');"}},
    {"javascript",
     {"const items = await fetch('/api/items').then(r => r.json());", "function total(list) {",
      "  return list.reduce((sum, item) => sum + item.price, 0);", "}", "export default { total };",
      "document.querySelector('#out').textContent = total(items);", "let count = 0; // clicks",
      "window.addEventListener('click', () => count++);"}},
}};

// Each method draws from the one generator, so the order of calls decides the text: an added or
// removed draw changes everything after it.
class Writer {
public:
    explicit Writer(std::uint32_t seed) : m_random(seed) {}

    // Out of 1000 rolls, 40 to 999 give a plain word, 6 to 39 an accented one and 1 to 5 another
    // script. A roll of 0 draws once more and gives a rare word one time in four, about 1 word in
    // 4000; otherwise it falls through to the other scripts.
    const char *word() {
        const quint32 roll = m_random.bounded(1000u);
        if (roll < 1 && m_random.bounded(4u) == 0)
            return rareWords[m_random.bounded(quint32(rareWords.size()))];
        if (roll < 6)
            return otherScripts[m_random.bounded(quint32(otherScripts.size()))];
        if (roll < 40)
            return accentedWords[m_random.bounded(quint32(accentedWords.size()))];
        return plainWords[m_random.bounded(quint32(plainWords.size()))];
    }

    // Changes ASCII letters only. The first byte of a multi-byte UTF-8 letter is outside a to z,
    // so "über" stays as it is instead of being damaged.
    static QByteArray capitalised(QByteArray word) {
        if (!word.isEmpty() && word.at(0) >= 'a' && word.at(0) <= 'z')
            word[0] = char(word.at(0) - 'a' + 'A');
        return word;
    }

    // Six to nineteen words, of which about 8 in 100 carry markup: 3 bold, 2 code, 2 replaced by a
    // tag and 1 made a link. The result ends in a full stop and a space, which callers trim or
    // chop.
    QByteArray sentence() {
        QByteArray text;
        const int words = 6 + int(m_random.bounded(14u));
        for (int i = 0; i < words; ++i) {
            QByteArray next = i == 0 ? capitalised(word()) : QByteArray(word());
            const quint32 roll = m_random.bounded(100u);
            if (roll < 3)
                next = "**" + next + "**";
            else if (roll < 5)
                next = "`" + next + "`";
            else if (roll < 7)
                next = tags[m_random.bounded(quint32(tags.size()))];
            else if (roll < 8)
                next = "[" + next + "](https://example.org/" + next + ")";
            text += (i == 0 ? "" : " ") + next;
        }
        return text + ". ";
    }

    // Two to five words without markup or tags. That keeps slashes out, which matters because
    // write() uses the title in a file name.
    QByteArray title() {
        QByteArray text;
        const int words = 2 + int(m_random.bounded(4u));
        for (int i = 0; i < words; ++i) {
            text += i == 0 ? capitalised(word()) : " " + QByteArray(word());
        }
        return text;
    }

    // The limits are cumulative: 45 in 100 blocks are prose, 15 tasks, 12 bullets, 16 code, 7
    // headings and 5 quotes. A kind of 65, for instance, passes the tasks and makes bullets.
    QByteArray block() {
        const quint32 kind = m_random.bounded(100u);
        QByteArray text;
        if (kind < 45) {
            const int sentences = 1 + int(m_random.bounded(5u));
            for (int i = 0; i < sentences; ++i)
                text += sentence();
            // Drops the space after the last sentence; in the list branches the same call drops
            // the last line break. The two line breaks added at the end then leave exactly one
            // empty line between blocks.
            text.chop(1);
        } else if (kind < 60) {
            const int items = 2 + int(m_random.bounded(5u));
            for (int i = 0; i < items; ++i)
                text += (m_random.bounded(3u) == 0 ? "- [x] " : "- [ ] ") + sentence().trimmed() + "\n";
            text.chop(1);
        } else if (kind < 72) {
            const int items = 2 + int(m_random.bounded(5u));
            for (int i = 0; i < items; ++i)
                text += "- " + sentence().trimmed() + "\n";
            text.chop(1);
        } else if (kind < 88) {
            const CodeSample &sample = codeSamples[m_random.bounded(quint32(codeSamples.size()))];
            text += QByteArray("```") + sample.language + "\n";
            // Three to twenty-two lines from a sample of eight, so lines repeat in longer blocks.
            const int lines = 3 + int(m_random.bounded(20u));
            for (int i = 0; i < lines; ++i)
                text += QByteArray(sample.lines[m_random.bounded(quint32(sample.lines.size()))]) + "\n";
            text += "```";
        } else if (kind < 95) {
            text += "## " + title();
        } else {
            text += "> " + sentence().trimmed();
        }
        return text + "\n\n";
    }

    // The size counts UTF-8 bytes and is tested before each block, so the note ends at or somewhat
    // above it, never below. The title line comes first, where write() looks for it.
    QByteArray note(int bytes) {
        QByteArray text = "# " + title() + "\n\n";
        while (text.size() < bytes)
            text += block();
        return text;
    }

    quint32 bounded(quint32 limit) { return m_random.bounded(limit); }

private:
    QRandomGenerator m_random;
};

// Gives the folder relative to the root, empty for the root itself. The multiplier shares no
// factor with 161, so any 161 consecutive notes land once in each folder, while neighbours lie far
// apart: note 0 goes to the root, note 1 to slot 30.
QString folderOf(int note) {
    // The root, ten areas and fifty subfolders in each, filled evenly.
    const int slot = int((quint64(note) * 7919u) % quint64(1 + areaCount + areaCount * subsPerArea));
    if (slot == 0)
        return QString();
    if (slot <= areaCount)
        return QStringLiteral("Area %1").arg(slot - 1, 2, 10, QLatin1Char('0'));
    // Slots from 11 up are subfolders, counted across the areas. Slot 30 gives 19, which is area
    // 19 / 15 = 1 and sub 19 % 15 = 4: "Area 01/Sub 04".
    const int sub = slot - 1 - areaCount;
    return QStringLiteral("Area %1/Sub %2").arg(sub / subsPerArea, 2, 10, QLatin1Char('0')).arg(sub % subsPerArea, 2, 10, QLatin1Char('0'));
}

// Reads every regular file below the open directory `dir`, then closes it.
std::uint64_t walk(int dir, char *buffer, size_t size) {
    std::uint64_t bytes = 0;
    // From here the stream owns the descriptor, and closing the stream closes it. Until then dir
    // stays usable for the openat calls below.
    DIR *entries = ::fdopendir(dir);
    if (!entries) {
        ::close(dir);
        return 0;
    }
    while (const dirent *entry = ::readdir(entries)) {
        // Skips "." and "..", without which the walk would not end, and hidden entries with them.
        if (entry->d_name[0] == '.')
            continue;
        if (entry->d_type == DT_DIR) {
            // Opened relative to the parent, so no path is built. The recursive call closes the
            // child.
            const int child = ::openat(dir, entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (child >= 0)
                bytes += walk(child, buffer, size);
            continue;
        }
        const int file = ::openat(dir, entry->d_name, O_RDONLY | O_CLOEXEC);
        if (file < 0)
            continue;
        // The contents are read and dropped, and only their length is kept; that is why the whole
        // recursion can share one buffer. A read error ends the file like its end does.
        ssize_t got = 0;
        while ((got = ::read(file, buffer, size)) > 0)
            bytes += std::uint64_t(got);
        ::close(file);
    }
    ::closedir(entries);
    return bytes;
}

} // namespace

namespace PersonalLibrary {

QByteArray noteText(std::uint32_t seed, int bytes) {
    return Writer(seed).note(bytes);
}

// Returns one path per note, in order of their numbers. The same root, count and seed give the
// same paths and texts.
QStringList write(const QString &root, int count, std::uint32_t seed) {
    QStringList paths;
    paths.reserve(count);
    Writer names(seed);
    for (int note = 0; note < count; ++note) {
        const QString folder = folderOf(note);
        const QString dir = folder.isEmpty() ? root : root + u'/' + folder;
        QDir().mkpath(dir);
        // From 1024 to 8191 bytes, before the overshoot of the last block.
        const int bytes = 1024 + int(names.bounded(7u * 1024u));
        // Leaves room for 100,003 notes per seed: seed 1 starts at 100,003 and seed 2 at 200,006,
        // so smaller libraries made from neighbouring seeds share no note.
        const QByteArray text = noteText(seed * 100'003u + std::uint32_t(note), bytes);
        // Takes the first line without its "# ". It is decoded before it is cut to 40, so the cut
        // cannot fall between the bytes of an accented letter.
        const QString title = QString::fromUtf8(text.mid(2, text.indexOf('\n') - 2)).left(40).trimmed();
        // The note's number, padded to five digits, keeps paths apart when two titles in a folder
        // are the same.
        const QString path = dir + u'/' + title + QStringLiteral(" %1.md").arg(note, 5, 10, QLatin1Char('0'));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        paths.append(path);
    }
    return paths;
}

// Returns the number of bytes read, or 0 when the root cannot be opened. Folders and files further
// down that cannot be opened add nothing.
std::uint64_t walkAndReadEveryFile(const QString &root) {
    // Static, so it takes no stack, but shared between calls: two walks must not run at the same
    // time.
    static char buffer[64 * 1024];
    const int dir = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return dir < 0 ? 0 : walk(dir, buffer, sizeof buffer);
}

// Linux only: looks for the resident set line in the process's status. Gives 0 when the file
// cannot be opened or has no such line.
std::uint64_t residentBytes() {
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return 0;
    char line[256];
    std::uint64_t kilobytes = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            // strtoull skips the blanks after the colon and stops at the unit, so "VmRSS:  2048
            // kB" gives 2048, returned as 2,097,152 bytes.
            kilobytes = std::strtoull(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return kilobytes * 1024;
}

}
