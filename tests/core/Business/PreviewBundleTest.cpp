/*
 * Compares the assembled preview resources with what the program expects of them. The fixture
 * finds the resource folder, and the tests read its files as text or inspect them as links.
 * Several facts are kept in two places and must agree: the MathJax settings script and its hash in
 * the page's policy, the dark GitHub sheet and the editor's theme, the template and its
 * placeholders. Changing one side alone makes a test here fail.
 */
#include "core/Business/PreviewPage.h"
#include "core/Extensions/ColorExtensions.h"
#include "core/UserDefaultsManagement.h"
#include "core/highlighter/GitHubDarkTheme.h"
#include "tests/core/Business/NoteTestSupport.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QFontDatabase>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace NoteTestSupport;

namespace {

// The page resources as the build assembles them beside the programs.
class PreviewBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<QString> found = PreviewPage::resourceFolder();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // folder being set.
        ASSERT_TRUE(found);
        folder = *found;
    }
    QString text(const char *entry) const { return QString::fromUtf8(readAll(folder + u'/' + QLatin1String(entry))); }
    QString folder;
};

TEST_F(PreviewBundleTest, DebianFilesAreLinkedAndFound) {
    const char *linked[] = {
        "styles/github-light.min.css", "styles/atom-one-light.min.css", "styles/atom-one-dark.min.css",
        "styles/solarized-light.min.css", "styles/solarized-dark.min.css", "js/highlight.min.js", "js/mathjax",
        "fonts/SourceCodePro-Regular.ttf", "fonts/SourceCodePro-Bold.ttf",
    };
    for (const char *entry : linked) {
        const QFileInfo info(folder + u'/' + QLatin1String(entry));
        // isSymLink() is true for a dangling link as well, while exists() follows the link. The
        // two checks therefore tell a wrongly assembled folder from a missing package.
        EXPECT_TRUE(info.isSymLink()) << entry;
        EXPECT_TRUE(info.symLinkTarget().startsWith(QStringLiteral("/usr/share/"))) << entry;
        EXPECT_TRUE(info.exists()) << entry << " (is its Debian package installed?)";
    }
    // These paths go through the js/mathjax link, so they show that the linked folder holds the
    // entry script, configuration and font at the expected places.
    for (const char *entry : {"js/mathjax/MathJax.js", "js/mathjax/config/TeX-MML-AM_CHTML.js",
                              "js/mathjax/fonts/HTML-CSS/TeX/woff/MathJax_Main-Regular.woff"})
        EXPECT_TRUE(QFileInfo::exists(folder + u'/' + QLatin1String(entry))) << entry;
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/main.css")).isFile());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/styles/github-dark.min.css")).isFile());
}

TEST_F(PreviewBundleTest, DefaultCodeFontIsThePagesOwnFace) {
    // The expected style is checked only where the font database lacks this family; elsewhere the
    // test is skipped.
    if (QFontDatabase::hasFamily(QStringLiteral("Source Code Pro")))
        GTEST_SKIP() << "the code font is installed here";
    UserDefaultsManagement::setCodeFontName(QStringLiteral("Source Code Pro"));
    UserDefaultsManagement::setCodeFontSize(13);
    EXPECT_TRUE(PreviewPage::getPreviewStyle(false, false).contains(QStringLiteral("code, pre {font: 13px 'Source Code Pro', Courier")));
}

TEST_F(PreviewBundleTest, TemplateHoldsThePlaceholdersAndThePolicy) {
    const QString page = text("index.html");
    for (const char *placeholder : {"{TITLE}", "{INLINE_CSS}", "{MATH_JAX_JS}", "{QUIRNEL_APPEARANCE}", "{QUIRNEL_PLATFORM}",
                                    "{QUIRNEL_PREVIEW}", "{NOTE_BODY}", "{WEB_PATH}"})
        EXPECT_TRUE(page.contains(QLatin1String(placeholder))) << placeholder;

    // The capture runs to the next double quote. The policy's own single quotes, as in 'self', do
    // not end it.
    const QRegularExpressionMatch policy =
        QRegularExpression(QStringLiteral("http-equiv=\"Content-Security-Policy\" content=\"([^\"]*)\"")).match(page);
    ASSERT_TRUE(policy.hasMatch());
    const QString rules = policy.captured(1);
    // The MathJax settings block is let in by its hash, and by nothing looser.
    UserDefaultsManagement::setMathJaxPreview(true);
    // The hash covers the exact bytes between the tags, so the 8 skips "<script>" itself and line
    // breaks and spaces count. After any change to the script getMathJaxJS() gives, the hash in
    // index.html has to be computed again, or the browser will refuse the block.
    const QString block = PreviewPage::getMathJaxJS();
    const qsizetype start = block.indexOf(QStringLiteral("<script>")) + 8;
    const QString script = block.mid(start, block.indexOf(QStringLiteral("</script>")) - start);
    const QByteArray hash = QCryptographicHash::hash(script.toUtf8(), QCryptographicHash::Sha256).toBase64();
    EXPECT_TRUE(rules.contains(QStringLiteral("script-src 'self' {WEB_PATH} 'sha256-%1';").arg(QString::fromLatin1(hash))))
        << rules.toStdString();
    EXPECT_FALSE(rules.contains(QStringLiteral("unsafe-eval")));
    for (const char *rule : {"object-src 'none'", "frame-src 'none'", "connect-src 'none'",
                             "img-src 'self' {WEB_PATH} http: https: data:"})
        EXPECT_TRUE(rules.contains(QLatin1String(rule))) << rule;
    // The script-src rule was matched above up to its semicolon and has no 'unsafe-inline', so the
    // single occurrence has to be in another directive.
    EXPECT_EQ(rules.count(QStringLiteral("unsafe-inline")), 1) << "inline styles only";
}

TEST_F(PreviewBundleTest, DarkGitHubSheetIsTheEditorsTheme) {
    const QString sheet = text("styles/github-dark.min.css");
    const HighlightStyle editor = GitHubDarkTheme::make();
    EXPECT_TRUE(sheet.contains(QStringLiteral("color:%1;background:%2}")
                                   .arg(hexString(editor.foregroundColor), hexString(editor.backgroundColor))));
    // The colour must be followed by a semicolon or a closing brace, so a rule with further
    // properties, such as a bold font, is matched too.
    const QRegularExpression rule(QStringLiteral("\\.hljs-([a-z_]+)\\{color:(#[0-9a-fA-F]{6})[;}]"));
    QHash<QString, QString> colours;
    for (auto it = rule.globalMatch(sheet); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Letters are raised to upper case for the comparison with hexString(). If a class is
        // matched twice the later colour replaces the earlier one.
        colours.insert(match.captured(1), match.captured(2).toUpper());
    }
    // Equal counts together with the lookups below prove the match in both directions: a class
    // missing from the sheet yields an empty string and fails, and an extra one changes the count.
    EXPECT_EQ(colours.size(), editor.styles.size());
    for (auto it = editor.styles.cbegin(); it != editor.styles.cend(); ++it)
        EXPECT_EQ(colours.value(it.key()), hexString(it.value().color)) << it.key().toStdString();
}

} // namespace
