/*
 * Checks how a note is published to a web server over SSH. SshPublication::make turns the input
 * into a list of steps without a connection, and run carries the steps out on an open session. The
 * plan tests compare whole lists of steps; the server tests start an sshd on this machine, log in
 * through SshLogin and look at the result in a local temporary folder. Quoting has a test of its
 * own, because names of notes become part of commands that a shell reads.
 */
#include "core/Business/ShellQuote.h"
#include "core/Business/SshLogin.h"
#include "core/Business/SshPublication.h"
#include "platform/SshError.h"
#include "platform/SshSession.h"
#include "tests/support/SshServer.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

SshStep cmd(const QString &text) {
    return SshStep::remoteCommand(text);
}

// The last argument says whether a failure of this upload ends the job. It is true for the page
// and false for the archive and the attachments.
SshStep put(const QString &local, const QString &remote, bool required) {
    return SshStep::upload(local, remote, required);
}

const SshStep sftp = SshStep::sftpSession();

// Builds the input for a note of the given name under a fixed server folder and address. The
// fields are filled by position: name, remote folder, web address, page, archive, attachments, the
// note's folder. Both the remote folder and the address end in a slash, since the name follows
// directly.
SshPublication::Input input(const QString &name, QList<AttachmentDetails> attachments = {},
                            const QString &noteFolder = QStringLiteral("/notes")) {
    return {name, QStringLiteral("/srv/www/"), QStringLiteral("https://example.test/n/"), QStringLiteral("/tmp/Upload/index.html"),
            QStringLiteral("/tmp/Upload/") + name + QStringLiteral(".zip"), std::move(attachments), noteFolder};
}

AttachmentDetails file(const QString &path, const QString &markdown) {
    return {QUrl::fromLocalFile(path), QString(), markdown};
}

int mode(const QString &path) {
    struct stat status {};
    // The mask keeps the permission bits with the set-id and sticky bits and drops the file type.
    // A file that cannot be examined gives -1, which no real mode equals.
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? static_cast<int>(status.st_mode & 07777) : -1;
}

QString readAll(const QString &path) {
    QFile in(path);
    // A file that cannot be opened yields a text no test expects, so it is not mistaken for an
    // empty file.
    return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QStringLiteral("<unreadable>");
}

}

TEST(ShellQuote, LeavesNoCharacterToTheShell) {
    EXPECT_EQ(shellQuote(QStringLiteral("a b")), QStringLiteral("'a b'"));
    // Inside single quotes the shell expands nothing, so $(x) needs no treatment. A single quote
    // cannot be escaped there: the quoted part is closed, an escaped quote added and a new part
    // opened, which turns it's into 'it'\''s'.
    EXPECT_EQ(shellQuote(QStringLiteral("it's $(x)")), QStringLiteral("'it'\\''s $(x)'"));
    // The shell reads the quoted text back as exactly the original.
    const QString nasty = QStringLiteral("a'b\"c $HOME `id` $(ls) \\ ; |&\n*");
    QProcess shell;
    // printf %s prints its argument unchanged, with no newline added and no backslash interpreted,
    // so the output can be compared with the original directly.
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + shellQuote(nasty)});
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), nasty);
}

TEST(SshPublicationPlan, StepsOverATableOfNotes) {
    const QString notes = TestEnvironment::makeTempDir(QStringLiteral("notes"));
    const QString outside = TestEnvironment::makeTempDir(QStringLiteral("outside"));
    for (const QString &path : {notes + QStringLiteral("/i/a.png"), notes + QStringLiteral("/i/b.png"),
                                notes + QStringLiteral("/files/a.pdf"), outside + QStringLiteral("/id_rsa")}) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    // In turn: a link to a file outside the note's folder, one to a file inside it, one whose
    // target does not exist and one that points to itself.
    const struct {
        const char *name;
        QString target;
    } links[] = {{"/i/evil.png", outside + QStringLiteral("/id_rsa")},
                 {"/i/same.png", notes + QStringLiteral("/i/b.png")},
                 {"/i/gone.png", outside + QStringLiteral("/nowhere")},
                 {"/i/loop.png", notes + QStringLiteral("/i/loop.png")}};
    // A symbolic link can be made without an existing target, so the dangling link and the loop
    // succeed too.
    for (const auto &link : links)
        ASSERT_TRUE(QFile::link(link.target, notes + QString::fromUtf8(link.name)));
    const QString folder = QStringLiteral("/srv/www/Uber_uns/");
    // Every plan begins with these steps, in this order: the folder must exist before anything is
    // put into it, and the old page is deleted before the new one is uploaded. Only the page is
    // required; the archive may fail.
    const QList<SshStep> head{cmd(QStringLiteral("mkdir -p '/srv/www/Uber_uns/'")), sftp,
                              cmd(QStringLiteral("rm -r '/srv/www/Uber_uns/index.html'")),
                              put(QStringLiteral("/tmp/Upload/index.html"), folder + QStringLiteral("index.html"), true),
                              put(QStringLiteral("/tmp/Upload/Uber_uns.zip"), folder + QStringLiteral("Uber_uns.zip"), false)};
    struct Case {
        const char *what;
        QList<AttachmentDetails> attachments;
        QList<SshStep> tail;
    };
    // A web image is known by its text in the note, not by its file: a.png lies inside the note's
    // folder and is still skipped when its text begins with HTTPS. An upload keeps only the file
    // name, so files/a.pdf goes to i/a.pdf. A link that stays inside is uploaded under its own
    // name, not its target's. When no attachment is left, the step that makes i is left out as
    // well.
    const QList<Case> cases{
        {"no attachments", {}, {}},
        {"web images whatever the case, and files outside the note's folder, are skipped",
         {file(notes + QStringLiteral("/i/a.png"), QStringLiteral("HTTPS://x.test/a.png")),
          file(notes + QStringLiteral("/i/b.png"), QStringLiteral("Http://x.test/b.png")),
          file(QStringLiteral("/etc/passwd"), QStringLiteral("../../etc/passwd"))},
         {}},
        {"local images go under i/ in text order, the folder made once",
         {file(notes + QStringLiteral("/i/b.png"), QStringLiteral("i/b.png")),
          file(notes + QStringLiteral("/i/a.png"), QStringLiteral("https://x.test/a.png")),
          file(notes + QStringLiteral("/files/a.pdf"), QStringLiteral("files/a.pdf"))},
         {cmd(QStringLiteral("mkdir -p '/srv/www/Uber_uns/i'")),
          put(notes + QStringLiteral("/i/b.png"), folder + QStringLiteral("i/b.png"), false),
          put(notes + QStringLiteral("/files/a.pdf"), folder + QStringLiteral("i/a.pdf"), false)}},
        {"of linked files only one that stays inside the folder: not outside, dangling or a loop",
         {file(notes + QStringLiteral("/i/evil.png"), QStringLiteral("i/evil.png")),
          file(notes + QStringLiteral("/i/same.png"), QStringLiteral("i/same.png")),
          file(notes + QStringLiteral("/i/gone.png"), QStringLiteral("i/gone.png")),
          file(notes + QStringLiteral("/i/loop.png"), QStringLiteral("i/loop.png"))},
         {cmd(QStringLiteral("mkdir -p '/srv/www/Uber_uns/i'")),
          put(notes + QStringLiteral("/i/same.png"), folder + QStringLiteral("i/same.png"), false)}},
    };
    for (const Case &c : cases) {
        const std::optional<SshPublication> plan =
            SshPublication::make(input(QStringLiteral("Uber_uns"), c.attachments, notes));
        ASSERT_TRUE(plan) << c.what;
        // Compares the whole list, so an extra step or a changed order fails just as a wrong one
        // does.
        EXPECT_EQ(plan->steps(), head + c.tail) << c.what;
        EXPECT_EQ(plan->folder(), folder);
        EXPECT_EQ(plan->address(), QUrl(QStringLiteral("https://example.test/n/Uber_uns/")));
    }
}

TEST(SshPublicationPlan, RefusesNamesThatAreNotOneFolder) {
    // An empty name or "." would mean the server folder itself, ".." the one above it and "a/b" a
    // folder further down. A note must get exactly one folder of its own, because removing it
    // later deletes that folder with everything in it.
    for (const char *name : {"", ".", "..", "a/b"})
        EXPECT_FALSE(SshPublication::make(input(QString::fromUtf8(name)))) << name;
    const std::optional<SshPublication> quoted = SshPublication::make(input(QStringLiteral("it's_$(x)")));
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->steps().first().command, QStringLiteral("mkdir -p '/srv/www/it'\\''s_$(x)/'"));

    // The path ends up in rm -r, so it is refused when its last part is empty, "." or "..":
    // "/srv/www/../" would delete /srv.
    for (const char *path : {"/srv/www/../", "/srv/www/./", "/srv/www//", "/", ".."})
        EXPECT_FALSE(SshPublication::removal(QString::fromUtf8(path))) << path;
    EXPECT_EQ(SshPublication::removal(QStringLiteral("/srv/www/Note/")),
              (QList<SshStep>{cmd(QStringLiteral("rm -r '/srv/www/Note/'"))}));
}

// Against a real sshd: the remote folder is a local temporary folder the test reads.
class SshPublicationServer : public ::testing::Test {
protected:
    // An empty key means that the server did not start, and a failed assertion here keeps the test
    // body from running. The port is asked for only after the start. The remote folder gets a
    // slash at its end, because the note's name is appended to it as it is.
    void SetUp() override {
        key = server.startWithKey(QStringLiteral("user_ed25519"), QString());
        ASSERT_FALSE(key.isEmpty());
        login.host = QStringLiteral("127.0.0.1");
        login.port = server.port();
        login.username = SshServer::userName();
        login.privateKey = key;
        login.publicKey = key + QStringLiteral(".pub");
        remote = TestEnvironment::makeTempDir(QStringLiteral("remote")) + QLatin1Char('/');
        local = TestEnvironment::makeTempDir(QStringLiteral("local"));
    }

    // The name may contain folders, which are made first. The check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    QString write(const QString &name, const QByteArray &bytes) {
        const QString path = local + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Returns an empty text when the login succeeds, so a check for a certain message also fails
    // on an unexpected success. Only SshError is caught; other exceptions reach the test.
    QString failure(const SshLogin &with) {
        try {
            with.open();
        } catch (const SshError &error) {
            return error.description();
        }
        return {};
    }

    SshServer server;
    SshLogin login;
    QString key;
    QString remote;
    QString local;
};

TEST_F(SshPublicationServer, PublishesTheNoteAndRemovesItAgain) {
    const QString page = write(QStringLiteral("Upload/index.html"), "<html>page</html>");
    const QString archive = write(QStringLiteral("Upload/it's_$(x).zip"), "zip");
    const QString image = write(QStringLiteral("note/i/cat.png"), "png");
    // Never written to disk, and listed ahead of the cat image: a file that is not there must
    // neither end the job nor keep the next one from arriving.
    const QString unreadable = local + QStringLiteral("/note/i/gone.png");
    const QString name = QStringLiteral("it's_$(x)");
    const std::optional<SshPublication> plan = SshPublication::make(
        {name, remote, QStringLiteral("https://example.test/"), page, archive,
         {file(unreadable, QStringLiteral("i/gone.png")), file(image, QStringLiteral("i/cat.png"))}, local + QStringLiteral("/note")});
    ASSERT_TRUE(plan);
    // An old page of the same name is replaced.
    QDir().mkpath(remote + name);
    // Longer than the new page on purpose: if the upload wrote over the old file without
    // shortening it, the rest of the old text would show in the comparison.
    write(QStringLiteral("old"), "old page that is longer");
    QFile::copy(local + QStringLiteral("/old"), remote + name + QStringLiteral("/index.html"));

    const std::unique_ptr<SshSession> session = login.open();
    SshPublication::run(*session, plan->steps());

    // The folder must bear the name letter for letter and be the only entry. Had the remote shell
    // evaluated $(x) or the quote, the name would differ.
    EXPECT_EQ(QDir(remote).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{name});
    const QString folder = remote + name + QLatin1Char('/');
    EXPECT_EQ(readAll(folder + QStringLiteral("index.html")), QStringLiteral("<html>page</html>"));
    EXPECT_EQ(readAll(folder + name + QStringLiteral(".zip")), QStringLiteral("zip"));
    EXPECT_EQ(readAll(folder + QStringLiteral("i/cat.png")), QStringLiteral("png"));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("i/gone.png")));
    // 0644 lets accounts other than the owner read the files, which a web server running under its
    // own account needs.
    for (const QString &path : {folder + QStringLiteral("index.html"), folder + QStringLiteral("i/cat.png")})
        EXPECT_EQ(mode(path), 0644) << path.toStdString();

    // The session made here is a temporary, which lives until the end of the whole statement and
    // so until run has returned.
    SshPublication::run(*login.open(), *SshPublication::removal(plan->folder()));
    EXPECT_TRUE(QDir(remote).isEmpty());
}

TEST_F(SshPublicationServer, AFailingRequiredStepEndsTheJob) {
    const QString page = write(QStringLiteral("index.html"), "page");
    // A file where the remote folder should be: mkdir fails silently, the page upload loudly.
    write(QStringLiteral("blocker"), "x");
    QFile::copy(local + QStringLiteral("/blocker"), remote + QStringLiteral("Note"));
    // The page also serves as the archive, whose turn comes after the page and is not reached.
    const std::optional<SshPublication> plan =
        SshPublication::make({QStringLiteral("Note"), remote, QStringLiteral("https://example.test/"), page, page, {}, local});
    const std::unique_ptr<SshSession> session = login.open();
    EXPECT_THROW(SshPublication::run(*session, plan->steps()), SshError);
}

TEST_F(SshPublicationServer, LoginsAndHostKeys) {
    SshLogin noPrivate = login;
    noPrivate.privateKey.clear();
    EXPECT_EQ(failure(noPrivate), QStringLiteral("Please set private and public keys"));

    // With a password the key files are not used: this server takes keys only.
    SshLogin withPassword = noPrivate;
    // Built from the login without a private key, so getting as far as the server's refusal also
    // shows that a password spares the check for key files.
    withPassword.password = QStringLiteral("secret");
    EXPECT_TRUE(failure(withPassword).startsWith(QStringLiteral("The server refused the password login")))
        << failure(withPassword).toStdString();

    const QString rsa = server.makeKey(QStringLiteral("user_rsa"), QString(), QStringLiteral("rsa"));
    // The server accepts this key from here on, so the refusal cannot be due to an unknown key;
    // the message has to mention SHA-1 instead.
    server.authorize(rsa);
    SshLogin rsaLogin = login;
    rsaLogin.privateKey = rsa;
    rsaLogin.publicKey = rsa + QStringLiteral(".pub");
    EXPECT_TRUE(failure(rsaLogin).contains(QStringLiteral("SHA-1"))) << failure(rsaLogin).toStdString();

    // The two calls differ in what is left on record for the host: first an entry that does not
    // match the server's key, then none, and each has its own message. They come last because the
    // good login no longer opens after them.
    server.trustHost(false);
    EXPECT_TRUE(failure(login).contains(QStringLiteral("has changed"))) << failure(login).toStdString();
    SshServer::forgetHosts();
    EXPECT_TRUE(failure(login).startsWith(QStringLiteral("Unknown SSH host 127.0.0.1:"))) << failure(login).toStdString();
}

TEST(SshLoginKeys, ReadsTheKeyFilesByName) {
    SshLogin login;
    // The public key is listed first, so which path is which has to follow from the .pub ending
    // and not from the order.
    login.readKeyFiles(R"({"/k/id.pub":"/k/id.pub","/k/id":"/k/id"})");
    EXPECT_EQ(login.privateKey, QStringLiteral("/k/id"));
    EXPECT_EQ(login.publicKey, QStringLiteral("/k/id.pub"));
    SshLogin unreadable;
    // Text that is not JSON throws nothing and leaves both paths empty, which lacksKeys then
    // reports.
    unreadable.readKeyFiles("not json");
    EXPECT_TRUE(unreadable.privateKey.isEmpty() && unreadable.publicKey.isEmpty());
    EXPECT_TRUE(unreadable.lacksKeys());
}
