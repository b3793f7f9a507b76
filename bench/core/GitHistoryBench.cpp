// A note's history on a generated repository of 5,000 commits (300 notes in 10 folders, 1 to 3
// notes changed per commit, a side branch merged every 100 commits), beside floors measured in
// the same run: (A) libgit2's own walk from HEAD reading each commit's first parent, (B) "git log
// --format=%H -- <path>" as a process, for reference, (C) one tree-to-tree diff per commit against
// its first parent with a file callback only.
#include "bench/support/BenchTiming.h"
#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "core/Git/Commit.h"
#include "core/Git/GitPointer.h"
#include "core/UserDefaultsManagement.h"
#include "platform/MemorySecretStore.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <git2.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

constexpr int commitCount = 5000;
constexpr int folderCount = 10;
constexpr int notesPerFolder = 30;
// The side branch lives in the last folder only, so its merges never conflict.
constexpr int sideFolder = folderCount - 1;

using Files = std::map<std::string, git_oid>;

std::string notePath(int folder, int note) {
    return "Folder " + std::to_string(folder) + "/Note " + std::to_string(note) + ".md";
}

class Generator {
public:
    explicit Generator(const QString &dir) {
        git_libgit2_init();
        git_repository_init(&m_repository, QFile::encodeName(dir).constData(), 0);
        for (int f = 0; f < folderCount; ++f) {
            for (int n = 0; n < notesPerFolder; ++n)
                m_main[notePath(f, n)] = blob("first version\n");
        }
    }
    ~Generator() {
        git_repository_free(m_repository);
        git_libgit2_shutdown();
    }

    void generate() {
        git_oid head = commit(m_main, {}, "Initial");
        int made = 1;
        git_oid side{};
        Files sideFiles;
        while (made < commitCount) {
            const int step = made % 100;
            if (step == 50) {
                side = head;
                sideFiles = m_main;
            }
            if (step > 50 && step < 99 && step % 10 == 5) {
                change(sideFiles, sideFolder, sideFolder + 1);
                side = commit(sideFiles, {side}, "Side");
                ++made;
                continue;
            }
            if (step == 99) {
                Files merged = m_main;
                for (const auto &[path, id] : sideFiles) {
                    if (path.rfind("Folder " + std::to_string(sideFolder) + "/", 0) == 0)
                        merged[path] = id;
                }
                m_main = merged;
                head = commit(m_main, {head, side}, "Merge");
                ++made;
                continue;
            }
            change(m_main, 0, step > 50 ? sideFolder : folderCount);
            head = commit(m_main, {head}, "Snapshot");
            ++made;
        }
        git_reference *ref = nullptr;
        git_reference_create(&ref, m_repository, "refs/heads/main", &head, 1, "generated");
        git_reference_free(ref);
        git_reference *headRef = nullptr;
        git_reference_symbolic_create(&headRef, m_repository, "HEAD", "refs/heads/main", 1, "generated");
        git_reference_free(headRef);
    }

    // Changes the last note touched, so the benchmark's note has a long history.
    void oneMoreCommit() {
        git_object *raw = nullptr;
        git_revparse_single(&raw, m_repository, "HEAD");
        const git_oid parent = *git_object_id(raw);
        git_object_free(raw);
        m_main[notePath(0, 0)] = blob("one more " + std::to_string(++m_counter) + "\n");
        const git_oid id = commit(m_main, {parent}, "One more");
        git_reference *ref = nullptr;
        git_reference_create(&ref, m_repository, "refs/heads/main", &id, 1, "one more");
        git_reference_free(ref);
    }

private:
    git_oid blob(const std::string &text) {
        git_oid id;
        git_blob_create_from_buffer(&id, m_repository, text.data(), text.size());
        return id;
    }

    void change(Files &files, int firstFolder, int endFolder) {
        const int count = 1 + int(m_random.bounded(3));
        for (int i = 0; i < count; ++i) {
            const int folder = firstFolder + int(m_random.bounded(endFolder - firstFolder));
            // Note 0 of folder 0 is changed often: the history the benchmark asks for.
            const int note = m_random.bounded(8) == 0 ? 0 : int(m_random.bounded(notesPerFolder));
            files[notePath(folder, note)] = blob("version " + std::to_string(++m_counter) + "\n");
        }
    }

    git_oid commit(const Files &files, const std::vector<git_oid> &parents, const char *message) {
        git_index *index = nullptr;
        git_index_new(&index);
        for (const auto &[path, id] : files) {
            git_index_entry entry{};
            entry.mode = GIT_FILEMODE_BLOB;
            entry.id = id;
            entry.path = path.c_str();
            git_index_add(index, &entry);
        }
        git_oid treeId;
        git_index_write_tree_to(&treeId, index, m_repository);
        git_index_free(index);
        git_tree *tree = nullptr;
        git_tree_lookup(&tree, m_repository, &treeId);
        std::vector<git_commit *> parentCommits;
        for (const git_oid &id : parents) {
            git_commit *parent = nullptr;
            git_commit_lookup(&parent, m_repository, &id);
            parentCommits.push_back(parent);
        }
        git_signature *signature = nullptr;
        git_signature_new(&signature, "Quirnel App", "notes@quirnel.invalid", 1'600'000'000 + 60 * ++m_clock, 0);
        git_oid id;
        git_commit_create(&id, m_repository, nullptr, signature, signature, "UTF-8", message, tree,
                          parentCommits.size(), const_cast<const git_commit **>(parentCommits.data()));
        git_signature_free(signature);
        for (git_commit *parent : parentCommits)
            git_commit_free(parent);
        git_tree_free(tree);
        return id;
    }

    git_repository *m_repository = nullptr;
    Files m_main;
    QRandomGenerator m_random{7};
    int m_clock = 0;
    int m_counter = 0;
};

int diffFile(const git_diff_delta *, float, void *payload) {
    ++*static_cast<int *>(payload);
    return 0;
}

// Every commit reachable from HEAD, looked up. Each floor opens the repository, as every history
// request and caching run does: a repository kept open would answer from its warm object cache.
template <typename Visit>
void forEachCommit(const QString &dir, Visit visit) {
    git_repository *repository = nullptr;
    git_repository_open(&repository, QFile::encodeName(dir).constData());
    git_revwalk *walk = nullptr;
    git_revwalk_new(&walk, repository);
    git_revwalk_push_head(walk);
    git_oid id;
    while (git_revwalk_next(&id, walk) == 0) {
        git_commit *commit = nullptr;
        git_commit_lookup(&commit, repository, &id);
        visit(repository, commit);
        git_commit_free(commit);
    }
    git_revwalk_free(walk);
    git_repository_free(repository);
}

// (A) the walk alone, reading each commit's first parent.
void revisionWalk(const QString &dir) {
    forEachCommit(dir, [](git_repository *, git_commit *commit) { benchmark::DoNotOptimize(git_commit_parent_id(commit, 0)); });
}

// (C) one diff per commit against its first parent, with a file callback only.
void diffPerCommit(const QString &dir) {
    int deltas = 0;
    forEachCommit(dir, [&](git_repository *repository, git_commit *commit) {
        if (git_commit_parentcount(commit) == 0)
            return;
        git_commit *parent = nullptr;
        git_commit_parent(&parent, commit, 0);
        git_tree *oldTree = nullptr;
        git_tree *newTree = nullptr;
        git_commit_tree(&oldTree, parent);
        git_commit_tree(&newTree, commit);
        git_diff *diff = nullptr;
        git_diff_tree_to_tree(&diff, repository, oldTree, newTree, nullptr);
        git_diff_foreach(diff, diffFile, nullptr, nullptr, nullptr, &deltas);
        git_diff_free(diff);
        git_tree_free(oldTree);
        git_tree_free(newTree);
        git_commit_free(parent);
    });
    benchmark::DoNotOptimize(deltas);
}

void history(benchmark::State &state) {
    SecretStore::setShared(std::make_shared<MemorySecretStore>());
    UserDefaultsManagement::setSeparateRepo(true);
    const QString dir = TestEnvironment::makeTempDir(QStringLiteral("history"));
    Generator generator(dir);
    generator.generate();
    const QUrl folderUrl = QUrl::fromLocalFile(dir);
    const QUrl noteUrl = QUrl::fromLocalFile(dir + QStringLiteral("/Folder 0/Note 0.md"));
    const auto fresh = [&] { return std::make_shared<Project>(folderUrl); };

    double gitLog = 1e9;
    for (int round = 0; round < 3; ++round) {
        gitLog = std::min(gitLog, secondsPerRun([&] {
            QProcess log;
            log.setWorkingDirectory(dir);
            log.start(QStringLiteral("git"), {QStringLiteral("log"), QStringLiteral("--format=%H"), QStringLiteral("--"),
                                              QStringLiteral("Folder 0/Note 0.md")});
            log.waitForFinished(120000);
        }, 1));
    }

    // Each figure beside its floor in interleaved rounds, the best of each: a busy machine slows
    // single rounds, not the best one.
    const auto folder = fresh();
    const QString cacheFile = folder->getCommitsDiffsCache()->toLocalFile();
    const auto writeCache = [&](const QByteArray &bytes) {
        QFile file(cacheFile);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    };
    double diffFloor = 1e9, fullCaching = 1e9, noEntries = 1e9;
    for (int round = 0; round < 4; ++round) {
        diffFloor = std::min(diffFloor, secondsPerRun([&] { diffPerCommit(dir); }, 1));
        // A full caching run: every commit diffed, then the file written.
        QFile::remove(cacheFile);
        const auto cold = fresh();
        fullCaching = std::min(fullCaching, secondsPerRun([&] { cold->cacheHistory(); }, 1));
        // No entries at all: the history request diffs every commit itself.
        writeCache("{}");
        const auto empty = fresh();
        const auto other = std::make_shared<Note>(noteUrl, empty);
        noEntries = std::min(noEntries, secondsPerRun([&] { benchmark::DoNotOptimize(other->getCommits()); }, 1));
    }

    folder->cacheHistory();
    const auto note = std::make_shared<Note>(noteUrl, folder);
    qsizetype listed = 0;
    for (auto _ : state)
        listed = qsizetype(note->getCommits().size());
    double walkFloor = 1e9, inMemory = 1e9, fromFile = 1e9;
    for (int round = 0; round < 7; ++round) {
        walkFloor = std::min(walkFloor, secondsPerRun([&] { revisionWalk(dir); }, 1));
        inMemory = std::min(inMemory, secondsPerRun([&] { benchmark::DoNotOptimize(note->getCommits()); }, 1));
        const auto unread = fresh();
        const auto other = std::make_shared<Note>(noteUrl, unread);
        fromFile = std::min(fromFile, secondsPerRun([&] { benchmark::DoNotOptimize(other->getCommits()); }, 1));
    }

    // One more commit, then a caching run over a cache that knows all the others.
    double walkAgain = 1e9, afterOneCommit = 1e9;
    for (int round = 0; round < 5; ++round) {
        generator.oneMoreCommit();
        walkAgain = std::min(walkAgain, secondsPerRun([&] { revisionWalk(dir); }, 1));
        afterOneCommit = std::min(afterOneCommit, secondsPerRun([&] { folder->cacheHistory(); }, 1));
    }
    walkFloor = std::min(walkFloor, walkAgain);

    state.counters["commits_listed"] = double(listed);
    state.counters["A_walk_ms"] = walkFloor * 1e3;
    state.counters["B_gitlog_ms"] = gitLog * 1e3;
    state.counters["C_diffs_ms"] = diffFloor * 1e3;
    state.counters["history_cached_ms"] = inMemory * 1e3;
    state.counters["history_cached_per_A"] = inMemory / walkFloor;       // target 2
    state.counters["history_file_ms"] = fromFile * 1e3;
    state.counters["history_file_per_A"] = fromFile / walkFloor;         // target 3
    state.counters["history_uncached_ms"] = noEntries * 1e3;
    state.counters["history_uncached_per_C"] = noEntries / diffFloor;    // target 1.5
    state.counters["caching_full_ms"] = fullCaching * 1e3;
    state.counters["caching_full_per_C"] = fullCaching / diffFloor;      // target 1.5
    state.counters["caching_one_more_ms"] = afterOneCommit * 1e3;
    state.counters["caching_one_more_per_A"] = afterOneCommit / walkFloor; // target 3
    state.counters["gitlog_per_A"] = gitLog / walkFloor;
}
BENCHMARK(history)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
