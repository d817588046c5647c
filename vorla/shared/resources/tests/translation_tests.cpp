// Every text the program hands to the translator has its Chinese in
// vorla_zh.ts: lupdate lists the texts of the sources as they are now, and
// each one in a Latin script needs a finished translation in its context.
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// context + '\n' + source of every message with a finished translation (or
// of every message when all is true).
QSet<QString> Messages(const QString &path, bool all)
{
    // An unreadable file gives an empty set. The reader keeps the last context name and source it
    // has seen, so each translation pairs with the name and source that come before it in the
    // file.
    QSet<QString> found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText();
            // An empty type attribute marks a finished translation in the ts format; a translation
            // of only blanks still counts as missing.
            if (all || (type.isEmpty() && !text.trimmed().isEmpty()))
                found.insert(context + QLatin1Char('\n') + source);
        }
    }
    // EXPECT rather than ASSERT: a parse error is reported, but the messages gathered before it
    // are still returned.
    EXPECT_FALSE(xml.hasError()) << path.toStdString() << ": " << xml.errorString().toStdString();
    return found;
}

// A text written in Chinese already needs none.
bool NeedsTranslation(const QString &text)
{
    // Static, so each pattern is built only once.
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // For example, "Save" needs a translation, while "报警 Save" and "123" do not.
    return text.contains(latin) && !text.contains(han);
}

TEST(Translation, EveryTextOfTheProgramHasItsChinese)
{
    const QString root = QString::fromLocal8Bit(qgetenv("SUITE_SOURCE_DIR"));
    // The folder comes from SUITE_SOURCE_DIR; without it, nothing can be scanned.
    ASSERT_FALSE(root.isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    QStringList sources;
    QDirIterator it(root + QStringLiteral("/vorla"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")}, QDir::Files,
                    QDirIterator::Subdirectories);
    const QDir top(root);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only the folders below the source root count: the checkout itself
        // may sit in a folder named "tests".
        if (!(QLatin1Char('/') + top.relativeFilePath(path)).contains(QStringLiteral("/tests/")))
            sources << path;
    }
    // A wrong root that finds only a few files fails here instead of passing with little to check.
    ASSERT_GT(sources.size(), 100);
    QFile list(dir.filePath(QStringLiteral("sources.lst")));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // One path per line; lupdate reads this file through the @ argument.
    list.write(sources.join(QLatin1Char('\n')).toUtf8());
    list.close();

    const QString fresh = dir.filePath(QStringLiteral("fresh.ts"));
    QProcess lupdate;
    // Without locations, the fresh ts file depends only on the texts. LUPDATE_PATH comes from the
    // build as a macro.
    lupdate.start(QStringLiteral(LUPDATE_PATH),
                  {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none"),
                   QLatin1Char('@') + list.fileName(), QStringLiteral("-ts"), fresh});
    // Two minutes at most for lupdate over the whole tree.
    ASSERT_TRUE(lupdate.waitForFinished(120000)) << lupdate.errorString().toStdString();
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();

    // With all true, this is every message in the sources, translated or not.
    const QSet<QString> used = Messages(fresh, true);
    ASSERT_GT(used.size(), 50);
    const QSet<QString> translated = Messages(root + QStringLiteral("/vorla/shared/resources/vorla_zh.ts"), false);
    QStringList missing;
    for (const QString &message : used)
        if (NeedsTranslation(message.section(QLatin1Char('\n'), 1)) && !translated.contains(message))
            missing << message.section(QLatin1Char('\n'), 0, 0) + QStringLiteral(": \"") +
                           message.section(QLatin1Char('\n'), 1) + QLatin1Char('"');
    // Sorted so the report lists the missing texts in a fixed order.
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(Translation, NoWindowIsTitledForm)
{
    const QString root = QString::fromLocal8Bit(qgetenv("SUITE_SOURCE_DIR"));
    QDirIterator it(root + QStringLiteral("/vorla"), {QStringLiteral("*.ui")}, QDir::Files,
                    QDirIterator::Subdirectories);
    // Captures the text of a windowTitle string property; only the first one in each file is
    // checked.
    static const QRegularExpression title(
        QStringLiteral("<property name=\"windowTitle\">\\s*<string>([^<]*)</string>"));
    while (it.hasNext()) {
        QFile ui(it.next());
        ASSERT_TRUE(ui.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ui.readAll());
        const QRegularExpressionMatch m = title.match(text);
        if (!m.hasMatch())
            continue;
        EXPECT_NE(m.captured(1), QStringLiteral("Form")) << ui.fileName().toStdString();
    }
}

} // namespace
