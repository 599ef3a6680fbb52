/*
 * Checks that the context shortcuts follow whichever theme was applied last, and that the
 * text-style helpers build sized and bold variants from the typography tokens.
 */
#include "app/core/theme/theme_extensions.h"
#include "app_design_system/tokens/app_theme.h"

#include <QApplication>
#include <QtTest>

using namespace vn;

class TestThemeExtensions : public QObject
{
    Q_OBJECT

private slots:
    void followTheThemeInForce()
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        vn::applyTheme(*app, appLightTheme());
        QVERIFY(!ContextExtension::isDark());
        vn::applyTheme(*app, appDarkTheme());
        QVERIFY(ContextExtension::isDark());
        // Addresses are compared, not values: text() must refer to the current theme's own text
        // theme, and an equal copy would fail here.
        QCOMPARE(&ContextExtension::text(), &vn::currentTheme().textTheme);
    }

    void sizedAndBoldStyles()
    {
        const vn::TextTheme &theme = AppTypography::textTheme;
        const vn::TextStyle s14 = TextThemeExtension::size14(theme);
        QCOMPARE(s14.pixelSize, 14);
        QCOMPARE(s14.family, theme.headlineMedium.family);
        QCOMPARE(s14.weight, theme.headlineMedium.weight);
        const vn::TextStyle s16 = TextThemeExtension::size16(theme);
        QCOMPARE(s16.pixelSize, 16);
        QCOMPARE(s16.family, theme.headlineLarge.family);
        const auto bold = TextStyleExtension2::bold(s14);
        QCOMPARE(bold->weight, QFont::Bold);
        QCOMPARE(bold->pixelSize, 14);
        // An absent style stays absent, so the result has to be tested before it is dereferenced
        // as above.
        QVERIFY(!TextStyleExtension2::bold(std::nullopt));
    }
};

QTEST_MAIN(TestThemeExtensions)
#include "tst_theme_extensions.moc"
