/*
 * Checks the text styles of the design system against a table of family, pixel size and weight,
 * then checks which face Qt really picks for them. The bundled fonts are loaded before the other
 * tests, because the QFontInfo comparisons depend on the faces Qt can find. Each data function
 * fills the rows that Qt Test passes one at a time to the test of the same name. A role travels as
 * a pointer to member, so one row can be applied to the shared text theme and to the light and
 * dark themes alike.
 */
#include "app_design_system/tokens/app_fonts.h"
#include "app_design_system/tokens/app_theme.h"
#include "app_design_system/tokens/app_typography.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QtTest>

using namespace vn;

using StyleRole = vn::TextStyle vn::TextTheme::*;
// Test columns hold their values through Qt's meta-type system, so addColumn and QFETCH rely on
// this type being known there.
Q_DECLARE_METATYPE(StyleRole)

using namespace Qt::StringLiterals;

class TestAppTypography : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before the other slots and skips them if it fails, so no face is resolved
    // unless the load returned an empty list.
    void initTestCase() { QCOMPARE(vn::loadFonts(), QList<vn::FontFace>()); }

    void textTheme_data()
    {
        QTest::addColumn<StyleRole>("role");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("weight");
        const QString dm = QStringLiteral("DM Sans");
        const QString poppins = QStringLiteral("Poppins");
        QTest::newRow("display large") << &vn::TextTheme::displayLarge << dm << 36 << 600;
        QTest::newRow("display medium") << &vn::TextTheme::displayMedium << dm << 30 << 600;
        QTest::newRow("display small") << &vn::TextTheme::displaySmall << dm << 25 << 600;
        QTest::newRow("headline large") << &vn::TextTheme::headlineLarge << dm << 32 << 600;
        QTest::newRow("headline medium") << &vn::TextTheme::headlineMedium << dm << 28 << 600;
        QTest::newRow("headline small") << &vn::TextTheme::headlineSmall << dm << 24 << 600;
        QTest::newRow("title large") << &vn::TextTheme::titleLarge << dm << 22 << 600;
        // Family and weight do not follow the group name: within the titles, large is DM Sans 600,
        // medium drops to 400 and small is already Poppins 300.
        QTest::newRow("title medium") << &vn::TextTheme::titleMedium << dm << 16 << 400;
        QTest::newRow("title small") << &vn::TextTheme::titleSmall << poppins << 14 << 300;
        QTest::newRow("body large") << &vn::TextTheme::bodyLarge << poppins << 16 << 400;
        QTest::newRow("body medium") << &vn::TextTheme::bodyMedium << poppins << 14 << 300;
        QTest::newRow("body small") << &vn::TextTheme::bodySmall << poppins << 12 << 500;
        QTest::newRow("label large") << &vn::TextTheme::labelLarge << poppins << 14 << 500;
        QTest::newRow("label medium") << &vn::TextTheme::labelMedium << poppins << 12 << 500;
        QTest::newRow("label small") << &vn::TextTheme::labelSmall << poppins << 11 << 300;
    }

    // Each role has its values, both themes carry them, and the bundled files supply the face.
    void textTheme()
    {
        QFETCH(StyleRole, role);
        QFETCH(QString, family);
        QFETCH(int, size);
        QFETCH(int, weight);
        const vn::TextStyle &style = AppTypography::textTheme.*role;
        QCOMPARE(style.family, family);
        QCOMPARE(style.pixelSize, size);
        QCOMPARE(int(style.weight), weight);
        for (const vn::AppTheme *theme : { &appLightTheme(), &appDarkTheme() }) {
            const vn::TextStyle &themed = theme->textTheme.*role;
            QCOMPARE(themed.family, style.family);
            QCOMPARE(themed.pixelSize, size);
            QCOMPARE(themed.weight, style.weight);
        }
        // QFontInfo tells the face that was matched, not the one asked for, so a font that did not
        // load fails here even though the style's own fields are right.
        const QFontInfo resolved(style.font());
        QCOMPARE(resolved.family(), family);
        QCOMPARE(resolved.pixelSize(), size);
        QCOMPARE(resolved.weight(), weight);
    }

    void resolvedFaces_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("weight");
        QTest::addColumn<QString>("resolvedFamily");
        QTest::addColumn<int>("resolvedWeight");
        QTest::newRow("Inter 400") << u"Inter"_s << 400 << u"Inter"_s << 400;
        QTest::newRow("Inter 500") << u"Inter"_s << 500 << u"Inter"_s << 500;
        QTest::newRow("DM Sans 400") << u"DM Sans"_s << 400 << u"DM Sans"_s << 400;
        // The expected family has its own column because of this row, where it differs from the
        // requested one.
        QTest::newRow("unknown family falls back to Poppins")
            << u"No Such Family"_s << 400 << u"Poppins"_s << 400;
    }

    void resolvedFaces()
    {
        QFETCH(QString, family);
        QFETCH(int, weight);
        QFETCH(QString, resolvedFamily);
        QFETCH(int, resolvedWeight);
        const QFontInfo info(vn::appFont(family, 18, QFont::Weight(weight)));
        QCOMPARE(info.family(), resolvedFamily);
        QCOMPARE(info.weight(), resolvedWeight);
    }

    // A weight that is not bundled stays in its family (drawn from the nearest face).
    void missingWeightKeepsFamily()
    {
        QCOMPARE(QFontInfo(vn::appFont(vn::kPoppins, 18, QFont::Black)).family(), u"Poppins"_s);
    }
};

QTEST_MAIN(TestAppTypography)
#include "tst_app_typography.moc"
