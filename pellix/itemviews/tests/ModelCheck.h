#pragma once

#include <QAbstractItemModelTester>
#include <QStringList>

#include <cstring>
#include <memory>

namespace PellixItemViewsTest {

// Runs QAbstractItemModelTester on a model and collects its failures (and any
// other warnings) instead of aborting, so a test can assert on them.
class ModelCheck {
public:
    explicit ModelCheck(QAbstractItemModel* model)
    {
        Messages().clear();
        m_previous = qInstallMessageHandler(&ModelCheck::Handler);
        m_tester =
            std::make_unique<QAbstractItemModelTester>(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelCheck()
    {
        m_tester.reset();
        qInstallMessageHandler(m_previous);
    }
    ModelCheck(const ModelCheck&) = delete;
    ModelCheck& operator=(const ModelCheck&) = delete;

    // Failures reported by the tester so far.
    static QStringList Failures()
    {
        QStringList out;
        for (const QString& m : Messages()) {
            if (m.startsWith(QStringLiteral("qt.modeltest"))) {
                out << m;
            }
        }
        return out;
    }
    // Every warning seen, tester or not.
    static QStringList& Messages()
    {
        static QStringList s_messages;
        return s_messages;
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type >= QtWarningMsg) {
            const QString category = QString::fromLatin1(context.category ? context.category : "");
            Messages() << (category == QLatin1String("default") ? message : category + QStringLiteral(": ") + message);
        }
    }

    QtMessageHandler m_previous = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

}  // namespace PellixItemViewsTest
