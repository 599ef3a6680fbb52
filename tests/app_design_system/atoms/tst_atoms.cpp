/*
 * Checks how a set of small widgets (texts, buttons, containers, table cells, dashed lines and
 * pictures) paint, measure and react to input. Some cases compare single pixels with a known
 * colour within a tolerance; others compare whole images exactly with a reference, such as a
 * freshly made atom, a plain painter function or the standard delegate. A function ending in _data
 * supplies the rows for the case of the same name. The theme is shared by the whole process, so it
 * is reset after each case. The picture cases share the global thread pool and a running decode
 * count, so those that count decodes wait for the pool and compare differences.
 */
#include "app_design_system/modules/global/atoms/app_dash_divider.h"
#include "app_design_system/modules/global/atoms/app_elevated_button_atom.h"
#include "app_design_system/modules/global/atoms/app_image_render_atom.h"
#include "app_design_system/modules/global/atoms/app_number_button_atom.h"
#include "app_design_system/modules/global/atoms/app_rounded_container.h"
#include "app_design_system/modules/global/atoms/app_text_atom.h"
#include "app_design_system/modules/global/atoms/kept_cell_delegate.h"
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/gen/assets.h"
#include "support/widget_probe.h"

#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QTableView>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vn;

using namespace Qt::StringLiterals;
using vn::test::hex;
using vn::test::near;
using vn::test::pixel;
using vn::test::useTheme;

namespace {

// A widget that paints with the given function.
class PaintedBy : public QWidget
{
public:
    // The function is kept and called at each paint. What it captures by reference has to outlive
    // the widget.
    explicit PaintedBy(std::function<void(QPainter &)> paint) : m_paint(std::move(paint)) { }

protected:
    // The painter is made anew for each paint, so hints and pens set by the function do not carry
    // over to the next one.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

// What a fresh text atom is made with after a change.
struct TextInputs
{
    AppTextAtom::Params params;
    // The size is not part of the params, so a change that resizes the atom has to record the new
    // size here for the fresh one.
    QSize box;
};

// A change made to a painted text atom, written also into the inputs of a fresh one.
using TextChange = std::function<void(AppTextAtom &, TextInputs &)>;

} // namespace

// Test columns carry their values as QVariant, which needs these types known to the meta-type
// system. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(AppTextAtom::Params)
Q_DECLARE_METATYPE(TextChange)

class TestAtoms : public QObject
{
    Q_OBJECT

private slots:
    // Widths, line breaks and family names checked below depend on the loaded fonts, so this comes
    // before the first case.
    void initTestCase() { vn::loadFonts(); }
    void cleanup() { useTheme(appLightTheme()); }

    void textDefaults()
    {
        useTheme(appDarkTheme());
        AppTextAtom text(u"Mesa 12"_s);
        const QFont font = text.resolvedFont();
        QCOMPARE(QFontInfo(font).family(), u"Poppins"_s);
        QCOMPARE(font.pixelSize(), 14);
        QCOMPARE(font.weight(), QFont::Light);
        QCOMPARE(text.resolvedColor(), hex(0xFFFFFF));
        QCOMPARE(text.resolvedAlignment(), Qt::AlignHCenter);
        // The same atom is asked again after the switch: its colour is worked out from the current
        // theme at each call, not fixed when the atom was made.
        useTheme(appLightTheme());
        QCOMPARE(text.resolvedColor(), hex(0x000000));
    }

    // Only the weight and the line through the text are overridden; the family and the 16 pixels
    // must still come from the given style.
    void textOverridesKeepTheRestOfTheStyle()
    {
        AppTextAtom text({ .text = u"Total"_s,
            .style = AppTypography::textTheme.titleMedium,
            .fontWeight = QFont::DemiBold,
            .decoration = AppTextAtom::Decoration::LineThrough });
        const QFont font = text.resolvedFont();
        QCOMPARE(QFontInfo(font).family(), u"DM Sans"_s);
        QCOMPARE(font.pixelSize(), 16);
        QCOMPARE(font.weight(), QFont::DemiBold);
        QVERIFY(font.strikeOut());
    }

    void textCutEndsInEllipsis_data()
    {
        QTest::addColumn<std::optional<int>>("maxLines");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("lines");
        // Here no line limit is set and the height alone cuts the text: 22 pixels hold one line of
        // the default 14-pixel font. In the next row the 500 pixels are ample and the limit of 2
        // does the cutting.
        QTest::newRow("one line high") << std::optional<int>() << QSize(120, 22) << 1;
        QTest::newRow("two lines at most") << std::optional<int>(2) << QSize(120, 500) << 2;
    }

    void textCutEndsInEllipsis()
    {
        QFETCH(std::optional<int>, maxLines);
        QFETCH(QSize, box);
        QFETCH(int, lines);
        AppTextAtom text({ .text = u"Um texto longo que não cabe numa linha só desta caixa"_s,
            .maxLines = maxLines });
        const QStringList shown = text.visibleLines(box);
        QCOMPARE(shown.size(), lines);
        QVERIFY(shown.back().endsWith(u"…"_s));
        // The ellipsis takes up width as well, so the last line is measured with it included and
        // must still fit the 120 pixels.
        QVERIFY(QFontMetrics(text.resolvedFont()).horizontalAdvance(shown.back()) <= box.width());
        // Room enough: nothing is cut.
        const QStringList whole = text.visibleLines(QSize(2000, 500));
        QCOMPARE(whole.size(), 1);
        QVERIFY(!whole.front().endsWith(u"…"_s));
    }

    // A text wraps only where it does not fit: at its own width it is one line, a pixel less and
    // it wraps; spaces at its end do not count, and a line break always breaks.
    void textWrapsOnlyWhereItDoesNotFit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("measured"); // the width is this text's own, plus the offset
        QTest::addColumn<int>("offset");
        QTest::addColumn<QStringList>("lines");
        const QString table = u"Mesa 12 com a conta pedida"_s;
        QTest::newRow("its own width") << table << table << 0 << QStringList { table };
        // One pixel less pushes the last word down. The space at the break belongs to neither of
        // the expected lines.
        QTest::newRow("a pixel short")
            << table << table << -1 << QStringList { u"Mesa 12 com a conta"_s, u"pedida"_s };
        QTest::newRow("spaces past the width")
            << u"Mesa 12   "_s << u"Mesa 12"_s << 0 << QStringList { u"Mesa 12"_s };
        // The width is that of the longer table text, enough for either part, so only the line
        // break can split this one.
        QTest::newRow("a line break")
            << u"Mesa 12\nLivre"_s << table << 0 << QStringList { u"Mesa 12"_s, u"Livre"_s };
        // An empty text still has one line, which is empty, and therefore the height of one line.
        QTest::newRow("empty") << QString() << QString() << 10 << QStringList { QString() };
    }

    void textWrapsOnlyWhereItDoesNotFit()
    {
        QFETCH(QString, text);
        QFETCH(QString, measured);
        QFETCH(int, offset);
        QFETCH(QStringList, lines);
        AppTextAtom atom({ .text = text });
        const QFontMetricsF metrics(atom.resolvedFont());
        // Rounded up because a widget's width is whole. An offset of -1 then always falls below
        // the true width: 180.3 becomes 181, and 180 is too narrow.
        const int width = qCeil(metrics.horizontalAdvance(measured)) + offset;
        atom.sizeHint(); // measured first, as a layout does
        QCOMPARE(atom.visibleLines(QSizeF(width, 500)), lines);
        // The first line takes the full font height and each further line adds one line spacing.
        // Rounding happens once on the sum, since rounding line by line could give a pixel more.
        const int height = qCeil(metrics.height() + (lines.size() - 1) * metrics.lineSpacing());
        QCOMPARE(atom.heightForWidth(width), height);
    }

    // A text painted and measured once and then changed paints, byte for byte, and measures as a
    // text made with the change from the start: nothing shaped for the earlier text, font, box or
    // theme is drawn or measured again.
    void textPaintFollowsEachChange_data()
    {
        QTest::addColumn<AppTextAtom::Params>("before");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<TextChange>("change");
        const QString longText = u"Um texto longo que não cabe numa linha só desta caixa"_s;
        const AppTextAtom::Params table { .text = u"Mesa 12 com a conta pedida"_s };
        const AppTextAtom::Params scaled { .text = u"Mesa 12"_s, .fit = BoxFit::Contain };
        const QSize small(120, 60);
        // Scaled past the glyphs the raster engine keeps (64 px): drawn through a picture.
        const QSize large(400, 160);
        // Taking the change as a TextChange turns each lambda into the exact type its column was
        // declared with; a lambda streamed directly would have a type of its own.
        auto row = [](const char *name, const AppTextAtom::Params &before, QSize box,
                       const TextChange &change) {
            QTest::newRow(name) << before << box << change;
        };
        // Kept apart because two rows use it: one at the small size and one where the text is
        // scaled up and drawn through a picture.
        const TextChange colour = [](AppTextAtom &atom, TextInputs &after) {
            after.params.color = hex(0xC62828);
            atom.setColor(after.params.color);
        };
        // Leaves the inputs alone: the theme is global, so the fresh atom, made after the change,
        // picks it up by itself.
        const TextChange theme = [](AppTextAtom &, TextInputs &) {
            useTheme(appDarkTheme());
        };

        row("text", table, small, [](AppTextAtom &atom, TextInputs &after) {
            after.params.text = u"Comanda 7 livre"_s;
            atom.setText(after.params.text);
        });
        row("long text wraps, the last line elided", table, small,
            [longText](AppTextAtom &atom, TextInputs &after) {
                after.params.text = longText;
                atom.setText(longText);
            });
        row("style", table, small, [](AppTextAtom &atom, TextInputs &after) {
            after.params.style = AppTypography::textTheme.headlineLarge;
            atom.setStyle(after.params.style);
        });
        row("weight", table, small, [](AppTextAtom &atom, TextInputs &after) {
            after.params.fontWeight = QFont::Bold;
            atom.setFontWeight(after.params.fontWeight);
        });
        // setParams replaces the whole set, so the changed copy of the starting params is passed,
        // with the text still in it.
        row("size and decoration", table, small, [](AppTextAtom &atom, TextInputs &after) {
            after.params.fontSize = 19;
            after.params.decoration = AppTextAtom::Decoration::Underline;
            atom.setParams(after.params);
        });
        row("colour", table, small, colour);
        row("theme", table, small, theme);
        row("alignment", table, small, [](AppTextAtom &atom, TextInputs &after) {
            after.params.textAlign = Qt::AlignRight;
            atom.setParams(after.params);
        });
        row("one line at most", table, small, [](AppTextAtom &atom, TextInputs &after) {
            after.params.maxLines = 1;
            atom.setParams(after.params);
        });
        row("box", table, small, [](AppTextAtom &atom, TextInputs &after) {
            after.box = QSize(300, 60);
            atom.resize(after.box);
        });
        // The text is already elided at 120 pixels. At 70 the cut has to move, so a line kept from
        // the wider box would show.
        row("box narrowed, the text elided", { .text = longText, .maxLines = 1 }, small,
            [](AppTextAtom &atom, TextInputs &after) {
                after.box = QSize(70, 60);
                atom.resize(after.box);
            });
        // With BoxFit::Contain the box decides the scale of the glyphs, so here a resize changes
        // more than the place of the text.
        row("scaled, box", scaled, small, [](AppTextAtom &atom, TextInputs &after) {
            after.box = QSize(200, 90);
            atom.resize(after.box);
        });
        row("scaled, text", scaled, small, [](AppTextAtom &atom, TextInputs &after) {
            after.params.text = u"Mesa 12\nLivre"_s;
            atom.setText(after.params.text);
        });
        row("scaled large, colour", scaled, large, colour);
        row("scaled large, theme", scaled, large, theme);
        row("scaled large, text", scaled, large, [](AppTextAtom &atom, TextInputs &after) {
            after.params.text = u"Mesa 21"_s;
            atom.setText(after.params.text);
        });
        row("scaled large, box", scaled, large, [](AppTextAtom &atom, TextInputs &after) {
            after.box = QSize(420, 150);
            atom.resize(after.box);
        });
        row("scaled large, weight", scaled, large, [](AppTextAtom &atom, TextInputs &after) {
            after.params.fontWeight = QFont::Bold;
            atom.setFontWeight(after.params.fontWeight);
        });
        // Goes from the size drawn through a picture to the small box, so a picture kept from the
        // large box must not be drawn there.
        row("scaled large to small", scaled, large, [small](AppTextAtom &atom, TextInputs &after) {
            after.box = small;
            atom.resize(after.box);
        });
    }

    void textPaintFollowsEachChange()
    {
        QFETCH(AppTextAtom::Params, before);
        QFETCH(QSize, box);
        QFETCH(TextChange, change);
        AppTextAtom changed(before);
        TextInputs after { before, box };
        changed.resize(box);
        changed.grab(); // shapes the text for that box
        // The second paint goes through whatever the first one kept, so that the change meets an
        // atom with kept state. The two measuring calls below do the same for sizes.
        changed.grab();
        changed.sizeHint();
        changed.heightForWidth(box.width());
        change(changed, after);
        // Made only after the change, so that it has never seen the old values and also starts
        // under a theme the change has set.
        AppTextAtom fresh(after.params);
        fresh.resize(after.box);
        // Sizes and lines are compared before the changed atom is painted again. A setter or a
        // resize must by itself make old measurements invalid, without relying on a paint to do
        // it.
        QCOMPARE(changed.sizeHint(), fresh.sizeHint());
        QCOMPARE(
            changed.heightForWidth(after.box.width()), fresh.heightForWidth(after.box.width()));
        QCOMPARE(changed.visibleLines(after.box), fresh.visibleLines(after.box));
        const QImage drawn = changed.grab().toImage();
        // Compared without any tolerance: a glyph shifted by a fraction of a pixel fails here.
        QCOMPARE(drawn, fresh.grab().toImage());
        QCOMPARE(drawn, changed.grab().toImage()); // and again from what is kept
    }

    void buttonCaption_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("suffix");
        QTest::addColumn<QString>("caption");
        QTest::newRow("text") << u"Confirmar"_s << std::optional<QString>() << u"Confirmar"_s;
        // The separator comes only with a suffix, so the rows without one expect the text
        // unchanged, even when it is empty.
        QTest::newRow("suffix") << u"Confirmar"_s << std::optional(u"F2"_s) << u"Confirmar - F2"_s;
        QTest::newRow("nothing") << QString() << std::optional<QString>() << QString();
    }

    void buttonCaption()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, suffix);
        QFETCH(QString, caption);
        AppElevatedButtonAtom button({ .text = text, .suffix = suffix });
        QCOMPARE(button.captionAtom()->text(), caption);
    }

    void buttonColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::newRow("filled, light") << false << true << hex(0x2373C5) << hex(0xFFFFFF);
        QTest::newRow("filled, dark") << true << true << hex(0xFFFFFF) << hex(0x363636);
        // An unfilled button is expected to show 0xF2F2F2, the same colour the container cases
        // below expect where nothing is painted.
        QTest::newRow("outlined, light") << false << false << hex(0xF2F2F2) << hex(0x2373C5);
        QTest::newRow("outlined, dark") << true << false << hex(0x363636) << hex(0xFFFFFF);
    }

    // Painted colours: the middle of the left edge is background, the edge itself the outline.
    void buttonColours()
    {
        QFETCH(bool, dark);
        QFETCH(bool, filled);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        useTheme(dark ? appDarkTheme() : appLightTheme());
        AppElevatedButtonAtom button(
            { .onPressed = [] {}, .text = u"Confirmar"_s, .filled = filled });
        button.resize(160, 50);
        // Six pixels in from the left is past the outline and the rounded edge at half the height,
        // and still clear of the centred caption.
        QVERIFY(near(pixel(&button, QPoint(6, 25)), background));
        QCOMPARE(button.resolvedTextColor(), text);
        QCOMPARE(button.captionAtom()->resolvedColor(), text);
        if (!filled)
            QVERIFY(near(pixel(&button, QPoint(0, 25)), vn::currentTheme().colors.primary, 40));
        // The same look without an action.
        AppElevatedButtonAtom inert({ .text = u"Confirmar"_s, .filled = filled });
        inert.resize(160, 50);
        QCOMPARE(vn::test::paint(&inert), vn::test::paint(&button));
    }

    void buttonFollowsTheThemeWithoutRebuild()
    {
        AppElevatedButtonAtom button({ .onPressed = [] {}, .text = u"Confirmar"_s });
        button.resize(160, 50);
        QVERIFY(near(pixel(&button, QPoint(6, 25)), hex(0x2373C5)));
        // No setter is called on the button between the two looks. Both its background and the
        // caption inside it have to follow the global theme on their own.
        useTheme(appDarkTheme());
        QVERIFY(near(pixel(&button, QPoint(6, 25)), hex(0xFFFFFF)));
        QCOMPARE(button.captionAtom()->resolvedColor(), hex(0x363636));
    }

    void buttonTapRunsAction()
    {
        int runs = 0;
        AppElevatedButtonAtom button({ .onPressed = [&runs] { ++runs; }, .text = u"Ok"_s });
        button.resize(100, 50);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        // Pressed inside, released outside: no tap.
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
        // The x of 300 lies far outside the 100-pixel button. The count stays at the 1 left by the
        // full click above.
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(300, 10));
        QCOMPARE(runs, 1);
    }

    void enterWithoutActionIsStillConsumed()
    {
        // A key press that a widget does not accept goes on to its parent, where the recorder
        // would list it. An empty list shows that the button consumed Return although it has
        // nothing to run.
        vn::test::KeyRecorder screen;
        auto *button = new AppElevatedButtonAtom({ .text = u"Sem ação"_s });
        (new QVBoxLayout(&screen))->addWidget(button);
        QTest::keyClick(button, Qt::Key_Return);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(screen.keys.isEmpty());
    }

    void tapDoesNotTakeTheFocus()
    {
        QWidget screen;
        auto *layout = new QVBoxLayout(&screen);
        auto *other = new QLineEdit;
        auto *key = new AppNumberButtonAtom({ .text = u"7"_s, .onTap = [] {
                                             } });
        layout->addWidget(other);
        layout->addWidget(key);
        screen.show();
        screen.activateWindow();
        // Without an active window hasFocus() is false for each widget in it, and the last check
        // would fail for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        other->setFocus();
        // A keypad key has to leave the focus in the field being filled, or the next digit would
        // have nowhere to go.
        QTest::mouseClick(key, Qt::LeftButton);
        QVERIFY(other->hasFocus());
    }

    void roundedContainerFill_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<std::optional<QColor>>("color");
        QTest::addColumn<QColor>("painted");
        const QColor page = hex(0xF2F2F2);
        QTest::newRow("default white") << true << std::optional<QColor>() << hex(0xFFFFFF);
        QTest::newRow("colour") << true << std::optional(hex(0xF34D4D)) << hex(0xF34D4D);
        QTest::newRow("not filled, colour ignored")
            << false << std::optional(hex(0xF34D4D)) << page;
    }

    // The pixel at (0, 0) is checked against the page as well. Its centre lies about 16.3 pixels
    // from the centre of the corner's arc at (12, 12), which is more than the radius of 12, so no
    // part of the fill reaches it.
    void roundedContainerFill()
    {
        QFETCH(bool, filled);
        QFETCH(std::optional<QColor>, color);
        QFETCH(QColor, painted);
        AppRoundedContainer box(
            nullptr, { .color = color, .filled = filled, .height = 40, .width = 80 });
        // The box is neither shown nor in a layout, so nothing sizes it. Its width and height
        // params set the minimum size, which is applied here by hand.
        box.resize(box.minimumSize());
        QCOMPARE(box.size(), QSize(80, 40));
        QVERIFY(near(pixel(&box, QPoint(40, 20)), painted, 2));
        // Corners of radius 12 leave the very corner unpainted.
        QVERIFY(near(pixel(&box, QPoint(0, 0)), hex(0xF2F2F2), 2));
    }

    void roundedContainerDrawnAsOneShape_data()
    {
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<QMargins>("margin");
        QTest::addColumn<std::optional<QColor>>("border");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<qreal>("ratio");
        const QColor panel = hex(0xF5F5F5);
        const QMargins none;
        QTest::newRow("plain") << 12.0 << none << std::optional<QColor>() << panel << 1.0;
        QTest::newRow("margin and border")
            << 8.0 << QMargins(3, 5, 7, 2) << std::optional(hex(0x202020)) << panel << 1.0;
        QTest::newRow("radius 7.5") << 7.5 << none << std::optional<QColor>() << panel << 1.0;
        // A translucent fill shows overlaps: a pixel covered twice by neighbouring parts would
        // come out darker than the rest.
        QTest::newRow("translucent")
            << 12.0 << none << std::optional<QColor>() << QColor(0, 0, 0, 0x40) << 1.0;
        // At this ratio the 1-pixel margin ends at 1.5 device pixels, in the middle of a pixel,
        // where parts drawn separately could leave a visible seam.
        QTest::newRow("scaled 1.5")
            << 12.0 << QMargins(1, 1, 1, 1) << std::optional<QColor>() << panel << 1.5;
        QTest::newRow("scaled 2") << 12.0 << none << std::optional(hex(0x202020)) << panel << 2.0;
    }

    // Drawn whole or in parts, the box is its rounded rectangle filled in one go, then its border.
    void roundedContainerDrawnAsOneShape()
    {
        QFETCH(qreal, radius);
        QFETCH(QMargins, margin);
        QFETCH(std::optional<QColor>, border);
        QFETCH(QColor, color);
        QFETCH(qreal, ratio);
        const QSize size(241, 133);
        AppRoundedContainer box(
            nullptr, { .borderColor = border, .color = color, .margin = margin, .radius = radius });
        box.resize(size);
        // The same box, drawn as it was before its corners were drawn apart.
        PaintedBy shape([&](QPainter &painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            // The margin is taken off the widget's rectangle first; both the fill and the border
            // follow what remains.
            const QRectF inner = QRectF(QRect(QPoint(), size)).marginsRemoved(margin.toMarginsF());
            QPainterPath whole;
            whole.addRoundedRect(inner, radius, radius);
            painter.fillPath(whole, color);
            if (border) {
                QPainterPath outline;
                // Moved in by half a pixel, so that the 1-pixel pen covers the outermost row of
                // pixels exactly and does not straddle two rows.
                outline.addRoundedRect(inner.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
                painter.setPen(QPen(*border, 1));
                painter.drawPath(outline);
            }
        });
        shape.resize(size);
        // Magenta stands wherever the widget painted nothing, so a gap shows up as a difference.
        // The empty flags leave out the window background and the children, so that only the
        // widget's own painting is compared. At ratio 1.5 the image is 361.5 by 199.5 pixels,
        // rounded to 362 by 200.
        const auto drawnBy = [&](QWidget &widget, const QRegion &region) {
            QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::magenta);
            widget.render(&image, QPoint(), region, {});
            return image;
        };
        // First the whole box, then a partial repaint of two separate pieces: a strip of 9 rows
        // across the full width and the bottom right corner, since 220 + 21 is 241 and 110 + 23 is
        // 133.
        for (const QRegion &region :
            { QRegion(QRect(QPoint(), size)), QRegion(0, 40, 241, 9) + QRegion(220, 110, 21, 23) })
            QCOMPARE(drawnBy(box, region), drawnBy(shape, region));
    }

    void keptCellsDrawnAsInPlace_data()
    {
        QTest::addColumn<QImage::Format>("format");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("alternating");
        // The most pictures the first drawing may make, not an exact number.
        QTest::addColumn<int>("kept"); // of the 9 cells
        QTest::newRow("premultiplied") << QImage::Format_ARGB32_Premultiplied << 1.0 << false << 9;
        QTest::newRow("rgb32") << QImage::Format_RGB32 << 1.0 << false << 9;
        // Drawn at another ratio than the widget's: in place; rows on two colours: in place but
        // for the rows on the view's own colour.
        QTest::newRow("scaled 2") << QImage::Format_ARGB32_Premultiplied << 2.0 << false << 0;
        QTest::newRow("scaled 1.5") << QImage::Format_ARGB32_Premultiplied << 1.5 << false << 0;
        // Of the three rows only the middle one has the alternate colour, so the other two with
        // their three cells each may be kept, which makes 6.
        QTest::newRow("alternating") << QImage::Format_RGB32 << 1.0 << true << 6;
    }

    // A grid drawn from kept cell pictures is the grid its cells painted in place give, after a
    // change of a cell's text, of the theme, and of the columns' widths too.
    void keptCellsDrawnAsInPlace()
    {
        QFETCH(QImage::Format, format);
        QFETCH(qreal, ratio);
        QFETCH(bool, alternating);
        QFETCH(int, kept);
        // Declared before the views that show it, so that they are destroyed first.
        QStandardItemModel model(0, 3);
        QFont font = currentTheme().textTheme.bodyLarge.font();
        font.setPixelSize(17);
        const QIcon icon = Assets::icons::cancel.icon(currentTheme().colors.danger);
        // The second title is far too long for its column, so elided text is compared too. The
        // icon brings a picture into the first column.
        for (const QString &title : { u"1 - Dinheiro"_s,
                 u"2 - Cartão de crédito em três parcelas sem juros"_s, u"3 - Pix"_s }) {
            QList<QStandardItem *> row { new QStandardItem(icon, title),
                new QStandardItem(u"17/05/2024"_s), new QStandardItem(u"10,00"_s) };
            for (QStandardItem *item : row)
                item->setFont(font);
            model.appendRow(row);
        }
        // Both views come from here with the same settings, so the delegate is the only thing that
        // can make their images differ. The first column stretches, which ties its width to that
        // of the view.
        const auto grid = [&](QAbstractItemDelegate *delegate) {
            auto *view = new QTableView;
            view->setModel(&model);
            view->setItemDelegate(delegate);
            view->setShowGrid(false);
            view->setAlternatingRowColors(alternating);
            view->setTextElideMode(Qt::ElideRight);
            view->setIconSize(QSize(18, 18));
            view->verticalHeader()->hide();
            view->verticalHeader()->setDefaultSectionSize(40);
            view->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
            view->resize(420, 170);
            return view;
        };
        auto *keeping = new KeptCellDelegate;
        std::unique_ptr<QTableView> withPictures(grid(keeping));
        std::unique_ptr<QTableView> inPlace(grid(new QStyledItemDelegate));
        // setItemDelegate takes no ownership, so the delegate is tied to its view here. The plain
        // pointer stays in use below for counting, as long as the view lives.
        keeping->setParent(withPictures.get());
        withPictures->show();
        inPlace->show();
        // Waits until the windows are really on screen, so that columns and rows have their final
        // sizes before the views are drawn into images.
        QVERIFY(QTest::qWaitForWindowExposed(withPictures.get()));
        QVERIFY(QTest::qWaitForWindowExposed(inPlace.get()));
        const auto drawn = [&](QTableView &view) {
            // The image grows with the ratio: 420 by 170 becomes 630 by 255 at 1.5. The ratio set
            // next makes the view fill it at finer detail.
            QImage image((QSizeF(view.size()) * ratio).toSize(), format);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::magenta);
            view.render(&image);
            return image;
        };
        // The window's own paint may have kept its cells already, in its own format.
        const int before = keeping->picturesMade();
        QCOMPARE(drawn(*withPictures), drawn(*inPlace));
        const int made = keeping->picturesMade() - before;
        // Can be fewer than allowed, because cells kept by the window's own paint need no new
        // picture.
        QVERIFY(made <= kept);
        // Drawn again, from the pictures only.
        QCOMPARE(drawn(*withPictures), drawn(*inPlace));
        // The second drawing must add nothing to the count. Equal images alone would not show that
        // the pictures were used again.
        QCOMPARE(keeping->picturesMade() - before, made);

        model.item(2, 2)->setText(u"12,50"_s);
        QCOMPARE(drawn(*withPictures), drawn(*inPlace));
        // Where all nine cells are kept, changing one text costs exactly one new picture, so the
        // other eight were left alone.
        if (kept == 9)
            QCOMPARE(keeping->picturesMade() - before, made + 1);
        useTheme(appDarkTheme());
        QCOMPARE(drawn(*withPictures), drawn(*inPlace));
        // Narrowing the views shrinks the stretched first column, so its long title is cut at
        // another place and a picture of the old width would no longer match.
        for (QTableView *view : { withPictures.get(), inPlace.get() })
            view->resize(300, 170);
        QCOMPARE(drawn(*withPictures), drawn(*inPlace));
    }

    void roundedContainerMarginLiesOutside()
    {
        AppRoundedContainer box(nullptr,
            { .color = hex(0x000000),
                .height = 40,
                .margin = QMargins(10, 10, 10, 10),
                .width = 80 });
        box.resize(box.minimumSize());
        // The width and height given are those of the box itself: 80 + 10 + 10 is 100 and 40 + 10
        // + 10 is 60. The point at x = 5 then lies in the left margin and the one at x = 50 in the
        // middle of the box.
        QCOMPARE(box.size(), QSize(100, 60));
        QVERIFY(near(pixel(&box, QPoint(5, 30)), hex(0xF2F2F2), 2));
        QVERIFY(near(pixel(&box, QPoint(50, 30)), hex(0x000000), 2));
    }

    void dashDivider_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("dashes");
        // The expected counts are the width divided by 8 and rounded down: 7 gives 0, 8 gives 1,
        // and 100 gives 12 with 4 pixels over.
        QTest::newRow("7: none") << 7 << 0;
        QTest::newRow("8: one at the start") << 8 << 1;
        QTest::newRow("100: twelve, the last ending at 100") << 100 << 12;
    }

    // Counts the painted runs along the row and checks where the first starts and the last ends.
    void dashDivider()
    {
        QFETCH(int, width);
        QFETCH(int, dashes);
        const QColor ink = hex(0xF34D4D);
        AppDashDivider divider({ .height = 1, .color = ink });
        divider.resize(width, divider.height());
        QCOMPARE(divider.height(), 1);
        const QImage row = vn::test::paint(&divider);
        int runs = 0, first = -1, last = -1;
        bool inside = false;
        // A run begins at a painted pixel that follows an unpainted one. The first start is stored
        // once, while the end moves on with each painted pixel. At width 8 this gives one run,
        // starting at 0 and ending at 3, so a dash of 4 pixels. Dashes that touched would count as
        // one.
        for (int x = 0; x < width; ++x) {
            const bool painted = near(row.pixelColor(x, 0), ink, 60);
            if (painted && !inside) {
                ++runs;
                if (first < 0)
                    first = x;
            }
            if (painted)
                last = x;
            inside = painted;
        }
        QCOMPARE(runs, dashes);
        if (dashes > 0)
            QCOMPARE(first, 0);
        // A single dash keeps its 4 pixels and is not stretched to the end. With more than one,
        // the last has to reach the right edge, so the pixels left over lie between the dashes.
        if (dashes == 1)
            QCOMPARE(last, 3);
        if (dashes > 1)
            QCOMPARE(last, width - 1);
    }

    void numberKeyCaption_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("light") << false << hex(0x000000);
        QTest::newRow("dark") << true << hex(0xFFFFFF);
    }

    void numberKeyCaption()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, colour);
        useTheme(dark ? appDarkTheme() : appLightTheme());
        AppNumberButtonAtom key({ .text = u"7"_s });
        // The font stays at 25 pixels, as checked below, while the key is 80 high, so any larger
        // digit on screen comes from scaling and not from the font.
        key.resize(100, 80);
        const QFont font = key.captionAtom()->resolvedFont();
        QCOMPARE(QFontInfo(font).family(), u"DM Sans"_s);
        QCOMPARE(font.pixelSize(), 25);
        QCOMPARE(key.captionAtom()->resolvedColor(), colour);
        // Scaled to fill the key: the digit reaches far beyond its 25-pixel size.
        const QImage image = vn::test::paint(&key);
        // Starting from these values makes a missing digit fail: with no pixel of the caption's
        // colour found, bottom - top is -1 - 80, well below 40.
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixelColor(x, y), colour, 60)) {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
        QVERIFY2(bottom - top > 40, qPrintable(QString::number(bottom - top)));
    }

    // Decoded on a worker, the picture is drawn once its fit is ready and fitted again after a
    // resize, exactly as the fit made on the spot.
    void pictureDecodedInBackground()
    {
        const AssetGenImage &login = vn::Assets::images::login1;
        AppImageRenderAtom atom(
            { .image = login, .fit = BoxFit::Cover, .decodeInBackground = true });
        // Each call paints the atom again. The conversion to RGB32 gives both sides one format, so
        // that only the visible colours are compared.
        auto drawn = [&atom] {
            return vn::test::paint(&atom).convertToFormat(QImage::Format_RGB32);
        };
        // The reference: the page colour with the fit made directly on this thread drawn over it.
        auto fitted = [](QSize size) {
            QImage expected(size, QImage::Format_ARGB32);
            expected.fill(currentTheme().colors.pageBackground);
            QPainter(&expected).drawImage(
                0, 0, vn::Assets::images::login1.fittedImage(size, BoxFit::Cover));
            return expected.convertToFormat(QImage::Format_RGB32);
        };
        atom.resize(120, 90);
        // The first paints may come before the worker is done, so painting and comparing are
        // repeated until they match or the time runs out.
        QTRY_COMPARE(drawn(), fitted(QSize(120, 90)));
        // From a wide box to a tall one: the covering cut is quite different, so the earlier fit
        // cannot pass for the new one.
        atom.resize(60, 160);
        QTRY_COMPARE(drawn(), fitted(QSize(60, 160)));
    }

    void fitOfThePictureDecodedAhead_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("decodes");
        // The rows below put the whole picture at 1920 by 1080, as 1280 by 720 is two thirds of
        // it. To cover 960 by 1061 the height decides the scale, about 0.98, and the sides are
        // cut.
        QTest::newRow("cut, scaled") << QSize(960, 1061) << 1.0 << 1;
        QTest::newRow("cut only") << QSize(1920, 1061) << 1.0 << 1;
        QTest::newRow("scaled by two thirds") << QSize(1280, 720) << 1.0 << 1;
        // The box is in widget pixels: at ratio 1.5 the fit has 960 by 1050 device pixels.
        QTest::newRow("half pixels") << QSize(640, 700) << 1.5 << 1;
        // Drawn at a third: the reader decodes it smaller, the picture decoded ahead is not used.
        QTest::newRow("a third") << QSize(640, 360) << 1.0 << 2;
    }

    // A fit taken from the whole picture decoded ahead is the fit the reader makes.
    void fitOfThePictureDecodedAhead()
    {
        QFETCH(QSize, box);
        QFETCH(qreal, ratio);
        QFETCH(int, decodes);
        const AssetGenImage &login = vn::Assets::images::login1;
        // Made before the count is read, so that the decode it needs itself is not counted.
        const QImage expected = login.fittedImage(box, BoxFit::Cover, ratio);
        QThreadPool::globalInstance()->waitForDone();
        // The count belongs to the asset and keeps growing from case to case, so only the
        // difference says anything.
        const int before = login.decodeCount();
        login.warmUp();
        // Asked for right after the warm-up, without waiting for it, so the fit must cope with a
        // whole picture that may still be decoding. Had it started a decode of its own in the rows
        // that expect 1, the count would be 2.
        const QImage fitted = login.fittedImage(box, BoxFit::Cover, ratio);
        QCOMPARE(fitted.size(), expected.size());
        QCOMPARE(fitted.devicePixelRatio(), expected.devicePixelRatio());
        QCOMPARE(fitted.convertToFormat(QImage::Format_RGB32),
            expected.convertToFormat(QImage::Format_RGB32));
        // Lets work still running on the pool finish, so that a late decode is counted too.
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(login.decodeCount() - before, decodes);
    }

    // A fit finished on its worker is drawn by the next paint, even one that comes before its
    // delivery through the event loop (the window's first frame).
    void finishedFitDrawnBeforeItsDelivery()
    {
        AppImageRenderAtom atom({ .image = vn::Assets::images::login1,
            .fit = BoxFit::Cover,
            .decodeInBackground = true });
        atom.resize(120, 90);
        atom.show();
        // Blocks this thread without running its event loop. The worker is done afterwards, but a
        // result queued for this thread has not been delivered yet.
        QThreadPool::globalInstance()->waitForDone();
        vn::test::paint(&atom);
        QVERIFY(atom.isDrawn());
    }

    void decodedOncePerSize_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("decoded in the background") << true;
        QTest::newRow("waited for by the paint") << false;
    }

    // However often the atom is painted, moved or shown again, each size it is laid out at is
    // decoded once; a size it only passes through, while every worker is busy, is never decoded.
    void decodedOncePerSize()
    {
        QFETCH(bool, background);
        const AssetGenImage &login = vn::Assets::images::login1;
        AppImageRenderAtom atom(
            { .image = login, .fit = BoxFit::Cover, .decodeInBackground = background });
        auto drawn = [&atom] {
            vn::test::paint(&atom);
            return atom.isDrawn();
        };
        // Work left over from an earlier case would otherwise finish after the count is stored and
        // be taken for a decode of this atom.
        QThreadPool::globalInstance()->waitForDone();
        // The count is stored when the lambda is made. Each call first lets the workers finish and
        // delivers their results, and then gives the decodes since that moment.
        auto decodes = [before = login.decodeCount()] {
            QThreadPool::globalInstance()->waitForDone();
            QCoreApplication::processEvents();
            return login.decodeCount() - before;
        };

        // Sized before it shows: shown first, its own size would be laid out (and decoded) first.
        atom.resize(120, 90);
        atom.show();
        QTRY_VERIFY(drawn());
        atom.move(4, 4);
        atom.hide();
        atom.show();
        // Asked without retrying: after moving, hiding and showing, the picture must be there at
        // the very next paint.
        QVERIFY(drawn() && drawn());
        QCOMPARE(decodes(), 1);

        // Every worker held: the fit for the size passed through waits, and is dropped.
        QThreadPool *pool = QThreadPool::globalInstance();
        QSemaphore gate;
        // Each worker gets a task that blocks on the gate, so a fit asked for now stays in the
        // queue. Nothing may return from the case before the release below, since the gate is on
        // the stack and the workers wait on it.
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            pool->start([&gate] { gate.acquire(); }, 2);
        atom.resize(60, 160);
        atom.resize(90, 120);
        // One permit for each blocked task; with fewer, a worker would hang and waitForDone()
        // would never return. It also has to come before the paint, which in the second row waits
        // for the fit itself.
        gate.release(pool->maxThreadCount());
        QTRY_VERIFY(drawn());
        QCOMPARE(atom.size(), QSize(90, 120));
        // One decode for 120 by 90 and one for 90 by 120. A third would mean that 60 by 160 was
        // decoded as well.
        QCOMPARE(decodes(), 2);
    }

    // The fit begun on a worker as the atom is laid out is the one drawn; one begun for an earlier
    // size is never drawn at the new size.
    void fitBegunAtTheLayout()
    {
        const AssetGenImage &logo = vn::Assets::icons::vatroLogo;
        AppImageRenderAtom atom({ .image = logo, .fit = BoxFit::Contain });
        atom.show();
        // Paints the atom once and compares it exactly with the directly made fit on the page
        // colour. Without a retry, the picture has to be in the first paint after the resize.
        auto drawnAt = [&atom](QSize size) {
            QImage expected(size, QImage::Format_ARGB32);
            expected.fill(currentTheme().colors.pageBackground);
            QPainter(&expected).drawImage(0, 0, logo.fittedImage(size, BoxFit::Contain));
            const QImage drawn = vn::test::paint(&atom).convertToFormat(QImage::Format_RGB32);
            return drawn == expected.convertToFormat(QImage::Format_RGB32);
        };
        atom.resize(72, 72);
        QVERIFY(drawnAt(QSize(72, 72)));
        // No paint comes between the two sizes, so the fit for 96 by 96 may still be running, or
        // be finished and waiting, when 40 by 30 is painted.
        atom.resize(96, 96);
        atom.resize(40, 30);
        QVERIFY(drawnAt(QSize(40, 30)));
    }
};

QTEST_MAIN(TestAtoms)
#include "tst_atoms.moc"
