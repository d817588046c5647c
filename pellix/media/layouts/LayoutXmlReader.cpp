/*
 * Turns layout XML read through CGenericDS into CLayoutElementConfig objects. LoadFile walks a
 * file's root and hands each ElementConfig element to ReadElementConfig, which reads the named
 * children and every cell of ElementItems. Each number goes through ReadInt, so a missing or
 * malformed value reads as 0, and cells outside the MAX_WND_NUM grid are dropped before they reach
 * the layout.
 */
#include "LayoutXmlReader.h"

#include "pellix/media/layouts/CLayoutElementConfigMap.h"
#include "pellix/media/layouts/CWidgetLayoutMgr.h"

#include <QDebug>
#include <QStringList>

namespace Pellix {
namespace LayoutXml {

namespace {

const char kElementConfig[] = "ElementConfig";

struLayoutElementData ReadCell(CGenericDS cell)
{
    // A missing attribute reads as empty, so a number becomes 0 and the type an empty name that
    // ReLayout ignores.
    struLayoutElementData data;
    data.type = cell.GetAttribute(QStringLiteral("type"), QString());
    data.id = ReadInt(cell.GetAttribute(QStringLiteral("id"), QString()));
    data.row = ReadInt(cell.GetAttribute(QStringLiteral("row"), QString()));
    data.column = ReadInt(cell.GetAttribute(QStringLiteral("column"), QString()));
    data.rowSpan = ReadInt(cell.GetAttribute(QStringLiteral("rowSpan"), QString()));
    data.columnSpan = ReadInt(cell.GetAttribute(QStringLiteral("columnSpan"), QString()));
    return data;
}

}  // namespace

int ReadInt(const QString& text)
{
    bool ok = false;
    // Base 10 after trimming: " 12 " gives 12, while "0x10" and "" give 0.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

QVector<int> SplitStretch(const QString& text)
{
    // Empty parts are kept so factors line up with their rows or columns: "1,,2" gives 1, 0, 2.
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    QVector<int> factors;
    for (const QString& part : parts) {
        // At most MAX_WND_NUM factors, one for each possible row or column.
        if (factors.size() == CWidgetLayoutMgr::MAX_WND_NUM) {
            qWarning() << "Layout stretch list longer than" << CWidgetLayoutMgr::MAX_WND_NUM
                       << "parts: the rest is ignored";
            break;
        }
        factors.append(ReadInt(part));
    }
    return factors;
}

bool CellInBounds(const struLayoutElementData& cell)
{
    const qint64 bound = CWidgetLayoutMgr::MAX_WND_NUM;
    // The sums are taken in qint64: a row of INT_MAX with span 1 would overflow int, but here it
    // exceeds the bound and is rejected; negative spans are rejected too.
    return cell.row >= 0 && cell.column >= 0 && cell.rowSpan >= 0 && cell.columnSpan >= 0 &&
           qint64(cell.row) + cell.rowSpan <= bound && qint64(cell.column) + cell.columnSpan <= bound;
}

CLayoutElementConfig* ReadElementConfig(CGenericDS config)
{
    // A new heap object for the caller; a missing child element leaves its field empty or 0.
    auto* layout = new CLayoutElementConfig;
    layout->SetLayoutName(config.GetChildByName(QStringLiteral("Name")).GetValue());
    layout->SetLayoutSplitType(
        struSplitTypeData::SplitType(ReadInt(config.GetChildByName(QStringLiteral("Type")).GetValue())));
    layout->SetLayoutWndCount(ReadInt(config.GetChildByName(QStringLiteral("WndSize")).GetValue()));
    layout->SetLayoutRowstretch(config.GetChildByName(QStringLiteral("RowStretch")).GetValue());
    layout->SetLayoutColumnstretch(config.GetChildByName(QStringLiteral("ColumnStretch")).GetValue());
    CGenericDS items = config.GetChildByName(QStringLiteral("ElementItems"));
    const int count = items.GetChildrenCount();
    for (int i = 0; i < count; ++i) {
        const struLayoutElementData cell = ReadCell(items.GetChild(i));
        if (!CellInBounds(cell)) {
            qWarning() << "Layout" << layout->GetLayoutName() << ": cell at row" << cell.row << "column" << cell.column
                       << "lies outside the" << CWidgetLayoutMgr::MAX_WND_NUM << "x" << CWidgetLayoutMgr::MAX_WND_NUM
                       << "grid and is skipped";
            continue;
        }
        layout->AddElementItem(cell);
    }
    return layout;
}

bool LoadFile(const QString& path, CLayoutElementConfigMap& table)
{
    CGenericDS document;
    if (!document.LoadXML(path)) {
        return false;
    }
    const int count = document.GetChildrenCount();
    for (int i = 0; i < count; ++i) {
        CGenericDS child = document.GetChild(i);
        // Other root children are skipped, and a file without any still returns true with nothing
        // added.
        if (child.GetName() == QLatin1String(kElementConfig)) {
            table.Add(ReadElementConfig(child));
        }
    }
    return true;
}

}  // namespace LayoutXml
}  // namespace Pellix
