/*
 * Checks that an error built from accented text gives the same text back when what() is read as
 * UTF-8.
 */
#include "shared/core/vn_error.h"

#include <QtTest>

class TestVnError : public QObject
{
    Q_OBJECT
private slots:
    void keepsUtf8Text()
    {
        const vn::Error e(QStringLiteral("snack-produto não encontrado"));
        QCOMPARE(QString::fromUtf8(e.what()), e.text());
    }
};

QTEST_GUILESS_MAIN(TestVnError)
#include "tst_vn_error.moc"
