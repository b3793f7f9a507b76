// quirnel-share: hands text or files to Quirnel through the shared inbox. It never writes into the
// note library itself; the running application imports each clip into its default folder.
#include "share/SharedInbox.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

// Reads all input first, then hands it over in a single enqueue call. Exits with 0 once that
// succeeds, 2 when --files comes without a file, and 1 when reading or enqueueing fails.
int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quirnel-share"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Send text or files to Quirnel's shared inbox."));
    parser.addHelpOption();
    const QCommandLineOption titleOption(QStringList{QStringLiteral("t"), QStringLiteral("title")},
                                         QStringLiteral("Title of the text clip."), QStringLiteral("title"));
    const QCommandLineOption plainOption(QStringList{QStringLiteral("p"), QStringLiteral("plain")},
                                         QStringLiteral("The text is plain text, not Markdown."));
    const QCommandLineOption filesOption(QStringList{QStringLiteral("f"), QStringLiteral("files")},
                                         QStringLiteral("The arguments are files to share as one clip."));
    parser.addOptions({titleOption, plainOption, filesOption});
    parser.addPositionalArgument(QStringLiteral("text-or-files"),
                                 QStringLiteral("Text to share (standard input when none), or files with --files."));
    // Ends the program itself for --help or an unknown option, so the code below sees only valid
    // options.
    parser.process(app);
    const QStringList arguments = parser.positionalArguments();

    try {
        if (parser.isSet(filesOption)) {
            if (arguments.isEmpty()) {
                std::fputs("quirnel-share: no files given\n", stderr);
                return 2;
            }
            QList<SharedInbox::Attachment> attachments;
            // Enqueueing waits until every file has been read, so one unreadable path ends the run
            // with nothing shared.
            for (const QString &path : arguments) {
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly)) {
                    std::fprintf(stderr, "quirnel-share: cannot read %s\n", qPrintable(path));
                    return 1;
                }
                // The name as given: the inbox reduces it to a plain base name or refuses it.
                attachments.append({path, file.readAll()});
            }
            SharedInbox::enqueue(attachments);
        } else {
            QString text;
            if (arguments.isEmpty()) {
                QFile input;
                if (!input.open(stdin, QIODevice::ReadOnly))
                    return 1;
                // Reads to the end of standard input, so at a terminal the program waits until the
                // user closes the input.
                text = QString::fromUtf8(input.readAll());
            } else {
                // Unquoted words form one text: the arguments buy and milk give "buy milk".
                text = arguments.join(u' ');
            }
            // A given --title wins, even an empty one. Otherwise the first line is used: "Milk
            // \nOats" gives the title "Milk", while the text keeps that line too.
            const QString title = parser.isSet(titleOption) ? parser.value(titleOption)
                                                            : text.section(u'\n', 0, 0).trimmed();
            SharedInbox::enqueue(title, text, !parser.isSet(plainOption));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "quirnel-share: %s\n", error.what());
        return 1;
    }
    return 0;
}
