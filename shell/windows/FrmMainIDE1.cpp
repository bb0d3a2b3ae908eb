/*
 * Builds the navigation window from in-code tables and painted images. kAreas lists five work
 * areas, and flows() and reportButtons() hold, at the same index, each area's flow nodes with
 * their arrows and its report buttons. The constructor paints every button state with glyph() and
 * each flow background with flowPicture(), then adds one page per area to both stacked widgets in
 * kAreas order, so SetPage can switch both with one index. Every list, bill and report button goes
 * through addMenuButton, which records its menu item, forwards clicks to the main window and
 * mirrors the enabled state of that menu action; tab buttons only call SetPage.
 */
#include "shell/windows/FrmMainIDE1.h"

#include "components/controls/KZGifButton.h"
#include "shell/windows/FrmMain.h"

#include <QAction>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>

namespace {
// Background of the window, of every glyph image and of every flow picture, so the opaque button
// images blend into what lies under them.
const QColor kCream(255, 242, 223);
const QString kFont = QStringLiteral("WenQuanYi Micro Hei");
constexpr int kWidth = 711;
// The bands stack without gaps, each top being the previous top plus height: 0+37=37, 37+40=77,
// 77+58=135, 135+269=404, and the window ends at 404+90=494.
constexpr int kBandTop = 0, kBandHeight = 37;
constexpr int kTabsTop = 37, kTabsHeight = 40;
constexpr int kListsTop = 77, kListsHeight = 58;
constexpr int kFlowTop = 135, kFlowHeight = 269;
constexpr int kReportsTop = 404, kReportsHeight = 90;
// Size of every flow node, both drawn places and buttons; nodeCentre and the arrow trimming in
// flowPicture assume it.
constexpr QSize kBillSize(104, 70);

// The pictures of the window are drawn here, in the colours of each work area.
struct Area {
    // page is the page's object name and the key SetPage looks up; title is painted on the tab and
    // in the flow picture; colour tints that area's tab, flow, bill buttons and reports.
    const char* page;
    const char* title;
    QColor colour;
};
// Position in this array is the page order: flows()[i], reportButtons()[i], tabNames[i] and both
// stacked widgets are all indexed by it.
const Area kAreas[] = {
    {"xsgl", "销售管理", QColor(222, 110, 40)}, {"jhgl", "进货管理", QColor(46, 125, 190)},
    {"kcgl", "库存管理", QColor(70, 150, 80)},  {"xtwh", "系统维护", QColor(110, 110, 130)},
    {"cwgl", "财务管理", QColor(170, 120, 30)},
};

// The replaceable flow pictures and the pages they stand on.
const char* navImageName(const char* page) {
    // Only these three pages get a TKZNavImage; every other page gets nullptr here and a plain
    // QLabel in the constructor.
    static const struct {
        const char* page;
        const char* name;
    } names[] = {{"kcgl", "KZNavImage1"}, {"cwgl", "KZNavImage2"}, {"xtwh", "KZNavImage3"}};
    for (const auto& n : names)
        if (qstrcmp(n.page, page) == 0)
            return n.name;
    return nullptr;
}

// Every picture's text uses the one family kFont, sized in pixels to match the fixed pixel layout.
QFont font(int pixels, bool bold = false) {
    QFont f(kFont);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Tab means no icon: drawIcon draws nothing for it and glyph draws only centred text.
enum class Icon { Bill, Box, Person, Money, Disk, Report, Tab };

void drawIcon(QPainter& p, Icon icon, const QRectF& r, const QColor& ink) {
    // save/restore keeps each case's pen, brush and font changes from leaking into the caller's
    // label drawing.
    p.save();
    p.setPen(QPen(ink, 1.6));
    p.setBrush(Qt::white);
    const QPointF c = r.center();
    switch (icon) {
        case Icon::Bill: {
            // A page with its top right corner cut 6 px on each side.
            QPainterPath page;
            page.moveTo(r.left(), r.top());
            page.lineTo(r.right() - 6, r.top());
            page.lineTo(r.right(), r.top() + 6);
            page.lineTo(r.right(), r.bottom());
            page.lineTo(r.left(), r.bottom());
            page.closeSubpath();
            p.drawPath(page);
            for (int i = 1; i <= 3; ++i) {
                // Three text lines at 1/4.5, 2/4.5 and 3/4.5 of the height plus 2; for a 30 px
                // icon that is top + 8.7, 15.3 and 22.
                const double y = r.top() + i * r.height() / 4.5 + 2;
                p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
            }
            break;
        }
        case Icon::Box: {
            // The walls take the lower two thirds; the roof triangle spans the upper third and
            // sticks out 2 px on each side.
            p.drawRect(r.adjusted(0, r.height() / 3, 0, 0));
            QPolygonF roof{QPointF(r.left() - 2, r.top() + r.height() / 3), QPointF(c.x(), r.top()),
                           QPointF(r.right() + 2, r.top() + r.height() / 3)};
            p.setBrush(ink.lighter(160));
            p.drawPolygon(roof);
            p.setBrush(ink.lighter(130));
            // A door 8 px wide and 9 px high, centred on the bottom edge.
            p.drawRect(QRectF(c.x() - 4, r.bottom() - 9, 8, 9));
            break;
        }
        case Icon::Person:
            // The head is a fixed 10 px circle; the body fills the rest of the rect from 12 px
            // down.
            p.drawEllipse(QRectF(c.x() - 5, r.top(), 10, 10));
            p.drawRoundedRect(QRectF(r.left() + 2, r.top() + 12, r.width() - 4, r.height() - 12), 5,
                              5);
            break;
        case Icon::Money:
            p.setBrush(QColor(255, 215, 90));
            p.drawEllipse(r);
            // The symbol is 70% of the circle's height, e.g. 21 px for a 30 px icon.
            p.setFont(font(static_cast<int>(r.height() * 0.7), true));
            p.drawText(r, Qt::AlignCenter, QStringLiteral("¥"));
            break;
        case Icon::Disk:
            p.drawRoundedRect(r, 3, 3);
            p.setBrush(ink.lighter(150));
            // A lighter strip across the top third, inset 4 px from each side.
            p.drawRect(QRectF(r.left() + 4, r.top(), r.width() - 8, r.height() / 3));
            break;
        case Icon::Report:
            p.drawRect(r);
            p.setBrush(ink);
            for (int i = 0; i < 3; ++i) {
                // Three bars at 30%, 50% and 70% of the height, in equal columns inside a 3 px
                // margin.
                const double h = r.height() * (0.3 + 0.2 * i);
                p.drawRect(QRectF(r.left() + 3 + i * (r.width() - 6) / 3, r.bottom() - h,
                                  (r.width() - 6) / 3 - 2, h - 2));
            }
            break;
        case Icon::Tab:
            break;
    }
    p.restore();
}

// A button picture: 0 up, 1 active (under the pointer), 2 held down.
QImage glyph(QSize size, const QString& label, const QColor& base, Icon icon, int state) {
    // The image is opaque and filled with kCream, so the area outside the rounded box shows cream,
    // not transparency.
    QImage img(size, QImage::Format_RGB888);
    img.fill(kCream);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset 1.5 px so the outline fits; in state 2 the box shifts 1 px right and down for the
    // pressed look.
    const QRectF box = QRectF(1.5, 1.5, size.width() - 3, size.height() - 3)
                           .translated(state == 2 ? 1 : 0, state == 2 ? 1 : 0);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    // State 1 has the lightest top and a 2.5 px orange outline; state 2 darkens both gradient ends
    // and turns the text white.
    const QColor top = state == 1   ? base.lighter(170)
                       : state == 2 ? base.darker(110)
                                    : base.lighter(150);
    const QColor bottom = state == 1 ? base.lighter(120) : state == 2 ? base.darker(130) : base;
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(state == 1 ? QColor(255, 170, 0) : base.darker(150), state == 1 ? 2.5 : 1.2));
    p.drawRoundedRect(box, 8, 8);
    const QColor text = state == 2 ? Qt::white : QColor(40, 30, 20);
    // Tab and Report lay out text first and return early; every other icon falls through to the
    // icon-above-label layout.
    if (icon == Icon::Tab || icon == Icon::Report) {
        QRectF textBox = box;
        if (icon == Icon::Report) {
            drawIcon(p, icon, QRectF(box.left() + 8, box.center().y() - 8, 16, 16),
                     base.darker(150));
            // Text starts 28 px in, right of the 16 px icon placed 8 px in.
            textBox.setLeft(box.left() + 28);
        }
        p.setPen(text);
        p.setFont(font(icon == Icon::Tab ? 15 : 13, true));
        p.drawText(textBox, Qt::AlignCenter, label);
        return img;
    }
    // The icon is capped at 30 px: the 104x70 bill box (height 67) gives 0.45*67 = 30.15, so 30;
    // the 120x52 list box (height 49) gives 22.05.
    const double iconSize = std::min(box.height() * 0.45, 30.0);
    drawIcon(p, icon, QRectF(box.center().x() - iconSize / 2, box.top() + 6, iconSize, iconSize),
             base.darker(160));
    p.setPen(text);
    p.setFont(font(13, true));
    // The label sits in a 20 px strip ending 2 px above the box bottom.
    p.drawText(QRectF(box.left(), box.bottom() - 22, box.width(), 20), Qt::AlignCenter, label);
    return img;
}

struct Glyphs {
    QImage up, active, down;
};
// The three images in the order setGlyphs takes them: up, active, down.
Glyphs glyphs(QSize size, const QString& label, const QColor& base, Icon icon) {
    return {glyph(size, label, base, icon, 0), glyph(size, label, base, icon, 1),
            glyph(size, label, base, icon, 2)};
}

// One node of a flow picture: a button (name set) or a place drawn into the picture.
struct Node {
    // An empty name marks a place, painted into the flow picture; otherwise it is a button's
    // object name. menu is the main-window item the button clicks; x, y are its top-left corner in
    // the flow picture.
    const char* name;
    const char* label;
    const char* menu;
    Icon icon;
    int x, y;
};
struct Flow {
    QList<Node> nodes;
    // Pairs of indexes into nodes, drawn from the first to the second; flowPicture reads
    // nodes[from] and nodes[to] unchecked, so each index must be valid.
    QList<QPair<int, int>> arrows;
};

// Built once on first call and returned by reference, so the flow picture and the constructor's
// button loop read the same nodes at the same coordinates.
const QList<Flow>& flows() {
    // Pages in the order of kAreas.
    static const QList<Flow> f = {
        {{{"", "仓库", "", Icon::Box, 40, 100},
          {"SBtOut", "销售出仓", "NOut", Icon::Bill, 250, 25},
          {"SBtOutBack", "销售退货", "NOutT", Icon::Bill, 250, 175},
          {"", "客户", "", Icon::Person, 440, 100},
          {"SBtOutGet", "销售收款", "NFundGet", Icon::Money, 590, 100}},
         {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {3, 4}}},
        {{{"SBtInPay", "进货付款", "NFundPay", Icon::Money, 20, 100},
          {"", "供应商", "", Icon::Person, 170, 100},
          {"SBtIn", "进货入仓", "Nin", Icon::Bill, 350, 25},
          {"SBtInBack", "进货退货", "NInT", Icon::Bill, 350, 175},
          {"", "仓库", "", Icon::Box, 560, 100}},
         {{0, 1}, {1, 2}, {2, 4}, {4, 3}, {3, 1}}},
        {{{"SBtOtherInk", "其他入库", "NOtherIn", Icon::Bill, 60, 25},
          {"SBtOtherOut", "其他出仓", "NOtherOut", Icon::Bill, 60, 175},
          {"SBtStock", "仓库", "NQryStockQuick", Icon::Box, 300, 100},
          {"SBtMove", "调拨单", "NMove", Icon::Bill, 540, 25},
          {"SBtCheck", "盘点单", "NCheck", Icon::Bill, 540, 175}},
         {{0, 2}, {2, 1}, {2, 3}, {2, 4}}},
        {{{"SBtBackup", "数据备份", "NBackup", Icon::Disk, 110, 100},
          {"SBtRestore", "数据恢复", "NRestore", Icon::Disk, 300, 100},
          {"SBtChgAcct", "更换帐套", "NChangeAccount", Icon::Person, 490, 100}},
         {}},
        {{{"tKZGifButton17", "销售收款", "NFundGet", Icon::Money, 40, 25},
          {"SBtOtherIn", "其他收入", "NFundOtherIn", Icon::Money, 40, 175},
          {"", "现金银行", "", Icon::Money, 300, 100},
          {"SBtBank", "银行存取", "NFundBank", Icon::Money, 300, 195},
          {"tKZGifButton19", "进货付款", "NFundPay", Icon::Money, 560, 25},
          {"SBtOtherFare", "费用单", "NFundFare", Icon::Bill, 560, 100},
          {"SBtOtherOutCome", "其他支出", "NFundOtherOut", Icon::Bill, 560, 175}},
         {{0, 2}, {1, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}}},
    };
    return f;
}

struct ReportButton {
    const char* name;
    const char* label;
    const char* menu;
};
// One row per area in kAreas order; the maintenance row is empty, so its report page stays blank.
// A row of up to six buttons fills two rows of three.
const QList<QList<ReportButton>>& reportButtons() {
    static const QList<QList<ReportButton>> r = {
        {{"SBtOutClient", "客户销售汇总表", "NQryOutClient"},
         {"SbtOutClientList", "客户销售排行榜", "NOutClientList"},
         {"SbtOutGoodsList", "商品销售排行榜", "NOutGoodsList"},
         {"SBtOutGoods", "商品销售汇总表", "NQryOutGoods"},
         {"SbtOutClientGain", "客户销售毛利汇总", "NOutClientGain"},
         {"SbtOutOperationerList", "业务员销售排行榜", "NOutOperationerList"}},
        {{"SBtInSupplierDlt", "供应商进货明细", "NQryInSupplierDlt"},
         {"SBtInSupplier", "供应商进货汇总", "NQryInSupplier"},
         {"SBtInGoodsDlt", "商品进货明细", "NQryInGoodsDlt"},
         {"SBtInGoods", "商品进货汇总", "NQryInGoods"},
         {"SBtInOptDlt", "业务员进货明细", "NQryInOperationerDlt"},
         {"SBtInOpt", "业务员进货汇总", "NQryInOperationer"}},
        {{"SBtStockQuick", "实时库存明细", "NQryStockQuick"},
         {"SBtGoodsMove", "商品调拨报表", "NQryMoveGoods"},
         {"SBtStockDlt", "进销存明细帐", "NQryStockDlt"},
         {"SBtGoodsOtherIn", "其他入库报表", "NQryOtherInGoods"},
         {"SBtStockTotal", "进销存汇总帐", "NQryStockTotal"},
         {"SBtGoodsOtherOut", "其他出库报表", "NQryOtherOutGoods"}},
        {},
        {{"SBtGetTotal", "客户应收款", "NQryGetTotal"},
         {"SbtQryFare", "费用日记帐", "NOtherFare"},
         {"SBtPayTotal", "供应商应付款", "NQryPayTotal"},
         {"SbtQryOtherIncome", "其他收支报表", "NOtherInCome"},
         {"SBtQryBank", "现金银行日记帐", "NOtherBank"}},
    };
    return r;
}

// Centre of a node's box, e.g. a node at (40,100) gives (92,135).
QPointF nodeCentre(const Node& n) {
    return QPointF(n.x + kBillSize.width() / 2.0, n.y + kBillSize.height() / 2.0);
}

// The flow picture of a page: its area's name, the places and the arrows between the nodes.
QPixmap flowPicture(const Area& area, const Flow& flow) {
    // The same size as a stacked-widget page, so it fills the page from 0,0.
    QPixmap pm(kWidth, kFlowHeight);
    pm.fill(kCream);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A vertical gradient from cream to a pale tint of the area colour; the area title goes large
    // in the bottom right in a lighter tint.
    QLinearGradient g(0, 0, 0, kFlowHeight);
    g.setColorAt(0, kCream);
    g.setColorAt(1, area.colour.lighter(185));
    p.fillRect(pm.rect(), g);
    p.setPen(area.colour.lighter(150));
    p.setFont(font(46, true));
    p.drawText(QRect(0, 0, kWidth - 12, kFlowHeight - 4), Qt::AlignRight | Qt::AlignBottom,
               QString::fromUtf8(area.title));
    const QRectF box(QPointF(0, 0), QSizeF(kBillSize));
    for (const auto& [from, to] : flow.arrows) {
        const QPointF a = nodeCentre(flow.nodes[from]), b = nodeCentre(flow.nodes[to]);
        // From edge to edge of the two boxes, with a head at the end.
        const QLineF line(a, b);
        // trimA is the fraction of the centre-to-centre line inside a box, taking whichever edge
        // is met first. From (92,135) to (302,60): dx 210, dy -75, min(52/210, 35/75) = 0.248, so
        // with the 0.04 gap the shaft runs from 28.8% to 71.2% of the way. The 1e-9 keeps purely
        // horizontal or vertical lines from dividing by zero.
        const double trimA = std::min(box.width() / 2 / std::max(std::abs(line.dx()), 1e-9),
                                      box.height() / 2 / std::max(std::abs(line.dy()), 1e-9));
        // Capped at 0.5 so start never passes end when two boxes are close.
        const QPointF start = a + (b - a) * std::min(trimA + 0.04, 0.5);
        const QPointF end = b - (b - a) * std::min(trimA + 0.04, 0.5);
        QLineF shaft(start, end);
        p.setPen(QPen(area.colour.darker(120), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(shaft);
        // Each wing is a 12 px line from the tip back toward the start, turned 25° either way; the
        // tip and the two wing ends form the filled head.
        QLineF wing1 = QLineF(end, start);
        wing1.setLength(12);
        QLineF wing2 = wing1;
        wing1.setAngle(wing1.angle() + 25);
        wing2.setAngle(wing2.angle() - 25);
        p.setBrush(area.colour.darker(120));
        p.drawPolygon(QPolygonF{end, wing1.p2(), wing2.p2()});
    }
    for (const Node& n : flow.nodes) {
        // Named nodes are skipped because they become buttons laid over the picture; only places
        // are painted, in a fixed neutral colour and the up state.
        if (*n.name)
            continue;
        const QImage place =
            glyph(kBillSize, QString::fromUtf8(n.label), QColor(200, 190, 170), n.icon, 0);
        p.drawImage(n.x, n.y, place);
    }
    return pm;
}

// A horizontal gradient; fillRect covers the whole pixmap, so it needs no fill first.
QPixmap bandPicture(int width, int height) {
    QPixmap pm(width, height);
    QPainter p(&pm);
    QLinearGradient g(0, 0, width, 0);
    g.setColorAt(0, QColor(150, 60, 20));
    g.setColorAt(1, QColor(245, 180, 90));
    p.fillRect(pm.rect(), g);
    return pm;
}

QPixmap titlePicture() {
    // Drawn over the band, which shows through.
    QPixmap pm(260, kBandHeight);
    // A transparent fill, so only the emblem and the text cover the band.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 160));
    p.drawEllipse(QRectF(8, 6, 25, 25));
    p.setBrush(QColor(150, 60, 20));
    p.drawEllipse(QRectF(14, 12, 13, 13));
    p.setPen(Qt::white);
    p.setFont(font(18, true));
    p.drawText(QRect(42, 0, 218, kBandHeight), Qt::AlignVCenter, QStringLiteral("业务导航图"));
    return pm;
}
}  // namespace

// Built once from kAreas, so its order matches the stacked widgets' page order, which SetPage
// relies on.
const QStringList& TFrmMainIDE1::PageNames() {
    static const QStringList names = [] {
        QStringList n;
        for (const Area& a : kAreas)
            n << QString::fromLatin1(a.page);
        return n;
    }();
    return names;
}

// m_main may be null; the menu buttons then stay disabled and their clicks do nothing.
TFrmMainIDE1::TFrmMainIDE1(TFrmMain* main, QWidget* parent) : TFrmBaseD(parent), m_main(main) {
    setObjectName(QStringLiteral("FrmMainIDE1"));
    setWindowTitle(QStringLiteral("导航图"));
    // Width kWidth; height is the bottom of the report band, 404 + 90 = 494.
    setFixedSize(kWidth, kReportsTop + kReportsHeight);
    SetBackground(this, kCream);

    auto* Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, kBandTop, kWidth, kBandHeight);
    auto* Image2 = new QLabel(Panel1);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(0, 0, kWidth, kBandHeight);
    // Image2 is created before Image1, so the title pixmap lies above the band and the band shows
    // through its transparent parts.
    Image2->setPixmap(bandPicture(kWidth, kBandHeight));
    auto* Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(titlePicture());
    Image1->setGeometry(0, 0, 260, kBandHeight);
    const QSize helpSize(30, 30);
    auto* Image6 = new tKZGifButton(Panel1);
    Image6->setObjectName(QStringLiteral("Image6"));
    Image6->setInterval(2);
    // The help glyph uses the Tab layout, so only the question mark is drawn, with no icon.
    const auto help = glyphs(helpSize, QStringLiteral("?"), QColor(250, 200, 120), Icon::Tab);
    Image6->setGlyphs(help.up, help.active, help.down);
    Image6->Transparent = true;
    Image6->GlyphsTransparent = true;
    // Right-aligned 6 px from the edge: 711 - 30 - 6 = 675.
    Image6->move(kWidth - helpSize.width() - 6, 3);
    Image6->setToolTip(QStringLiteral("帮助"));
    // The help and tab buttons skip addMenuButton, so MenuItemOf returns empty for them and they
    // do not follow any menu action's enabled state.
    connect(Image6, &tKZGifButton::clicked, this, [] { OpenHelpFile(); });

    // The tabs switch both notebooks.
    auto* PanelTop = new QWidget(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setGeometry(0, kTabsTop, kWidth, kTabsHeight);
    const char* tabNames[] = {"Gbtxsgl", "Gbtjhgl", "Gbtkcgl", "Gbtxtwh", "Gbtcwgl"};
    const QSize tabSize(132, 34);
    // Tab i takes kAreas[i] and tabNames[i]; x = 8 + i*140, so the fifth tab spans 568 to 700.
    for (int i = 0; i < 5; ++i) {
        auto* tab = new tKZGifButton(PanelTop);
        tab->setObjectName(QString::fromLatin1(tabNames[i]));
        tab->setInterval(2);
        const auto g =
            glyphs(tabSize, QString::fromUtf8(kAreas[i].title), kAreas[i].colour, Icon::Tab);
        tab->setGlyphs(g.up, g.active, g.down);
        tab->move(8 + i * (tabSize.width() + 8), 4);
        const QString page = QString::fromLatin1(kAreas[i].page);
        // page is captured by value; a click switches both stacks through SetPage.
        connect(tab, &tKZGifButton::clicked, this, [this, page] { SetPage(page); });
    }

    auto* PanelTop1 = new QWidget(this);
    PanelTop1->setObjectName(QStringLiteral("PanelTop1"));
    PanelTop1->setGeometry(0, kListsTop, kWidth, kListsHeight);
    const struct {
        const char* name;
        const char* label;
        const char* menu;
        Icon icon;
    } lists[] = {
        {"SbtGoods", "商品", "NGoodsSet", Icon::Box},
        {"tKZGifButton25", "客户", "NClientSet", Icon::Person},
        {"tKZGifButton26", "供应商", "NSupplierSet", Icon::Person},
        {"SBtStorage", "仓库", "NStorageSet", Icon::Box},
        {"GbtOperationer", "员工", "NOperationerSet", Icon::Person},
    };
    const QSize listSize(120, 52);
    // The master-data buttons sit outside the stacks and show on every page; x = 20 + i*138, so
    // the fifth spans 572 to 692.
    for (int i = 0; i < 5; ++i) {
        const auto g = glyphs(listSize, QString::fromUtf8(lists[i].label), QColor(120, 160, 200),
                              lists[i].icon);
        auto* b = addMenuButton(PanelTop1, QString::fromLatin1(lists[i].name),
                                QString::fromLatin1(lists[i].menu), g.up, g.active, g.down);
        b->move(20 + i * (listSize.width() + 18), 3);
    }

    // Notebook1 holds the flows and NoteBook2 the reports; both receive one page per area in the
    // same loop, which keeps their indexes aligned.
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setGeometry(0, kFlowTop, kWidth, kFlowHeight);
    NoteBook2 = new QStackedWidget(this);
    NoteBook2->setObjectName(QStringLiteral("NoteBook2"));
    NoteBook2->setGeometry(0, kReportsTop, kWidth, kReportsHeight);
    const QSize reportSize(223, 36);
    for (int i = 0; i < 5; ++i) {
        const Area& area = kAreas[i];
        auto* page = new QWidget(Notebook1);
        // The page's object name is the area key, which ActivePage returns.
        page->setObjectName(QString::fromLatin1(area.page));
        // The stock, finance and maintenance flows may be replaced by pictures in Bmp/, named
        // KZNavImage1..3 in that order.
        const char* navName = navImageName(area.page);
        QLabel* picture =
            navName ? new TKZNavImage(QString::fromLatin1(navName), page) : new QLabel(page);
        picture->setGeometry(0, 0, kWidth, kFlowHeight);
        // flows()[i] must describe the same area as kAreas[i].
        picture->setPixmap(flowPicture(area, flows()[i]));
        // Only the three pages named in navImageName get a TKZNavImage; its LoadPicture runs after
        // the drawn flow has been set.
        if (auto* nav = qobject_cast<TKZNavImage*>(picture))
            nav->LoadPicture();
        for (const Node& n : flows()[i].nodes) {
            if (!*n.name)
                continue;
            // Buttons use kBillSize and the node's own coordinates, so arrows trimmed to the box
            // edge end at the button.
            const auto g = glyphs(kBillSize, QString::fromUtf8(n.label), area.colour, n.icon);
            auto* b = addMenuButton(page, QString::fromLatin1(n.name), QString::fromLatin1(n.menu),
                                    g.up, g.active, g.down);
            b->move(n.x, n.y);
        }
        Notebook1->addWidget(page);

        auto* reports = new QWidget(NoteBook2);
        reports->setObjectName(QString::fromLatin1(area.page));
        const auto& row = reportButtons()[i];
        // Two rows of three: j = 4 gives column 1, row 1, at (240, 48), and the second row ends at
        // 84 within the 90 px band.
        for (int j = 0; j < row.size(); ++j) {
            const auto g = glyphs(reportSize, QString::fromUtf8(row[j].label),
                                  area.colour.lighter(140), Icon::Report);
            auto* b = addMenuButton(reports, QString::fromLatin1(row[j].name),
                                    QString::fromLatin1(row[j].menu), g.up, g.active, g.down);
            b->move(8 + (j % 3) * (reportSize.width() + 9),
                    6 + (j / 3) * (reportSize.height() + 6));
        }
        NoteBook2->addWidget(reports);
    }
}

// Sets the object name and caption from name, and records name to menuItem for MenuItemOf; a
// repeated name would overwrite the earlier hash entry.
tKZGifButton* TFrmMainIDE1::addMenuButton(QWidget* parent, const QString& name,
                                          const QString& menuItem, const QImage& up,
                                          const QImage& active, const QImage& down) {
    auto* b = new tKZGifButton(parent);
    b->setObjectName(name);
    b->caption = name;
    b->Color = kCream;
    b->setInterval(2);
    b->setGlyphs(up, active, down);
    m_menuOf.insert(name, menuItem);
    // The enabled state is set before the click handler is connected.
    followMenu(b, menuItem);
    connect(b, &tKZGifButton::clicked, this, [this, menuItem] {
        // m_main is checked again at click time.
        if (m_main)
            m_main->Click(menuItem);
    });
    return b;
}

void TFrmMainIDE1::followMenu(tKZGifButton* button, const QString& menuItem) {
    // Without m_main or a matching action the button stays disabled and nothing is connected.
    QAction* action = m_main ? m_main->Action(menuItem) : nullptr;
    button->setEnabled(action && action->isEnabled());
    if (!action)
        return;
    // The connection's context is the button, so it ends when the button is destroyed; each change
    // of the action re-reads isEnabled.
    connect(action, &QAction::changed, button,
            [button, action] { button->setEnabled(action->isEnabled()); });
}

QString TFrmMainIDE1::ActivePage() const {
    // Empty while Notebook1 has no current page.
    const QWidget* page = Notebook1->currentWidget();
    return page ? page->objectName() : QString();
}

void TFrmMainIDE1::SetPage(const QString& name) {
    // Unknown names are ignored, leaving both stacks where they were.
    const qsizetype i = PageNames().indexOf(name);
    if (i < 0)
        return;
    Notebook1->setCurrentIndex(static_cast<int>(i));
    NoteBook2->setCurrentIndex(static_cast<int>(i));
}

tKZGifButton* TFrmMainIDE1::Button(const QString& name) const {
    // Searches all descendants, including buttons on pages not currently shown.
    return findChild<tKZGifButton*>(name);
}

void TFrmMainIDE1::InitForm() {
    TFrmBaseD::InitForm();
    // The sales page is shown each time the form is initialised.
    SetPage(QStringLiteral("xsgl"));
}
