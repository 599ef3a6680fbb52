/*
 * Builds an ErrorMapError from JSON and checks its text form, in which keys and string values
 * stand without quotes.
 */
#include "app/core/utils/error_map.h"

#include <QtTest>

class TestErrorMap : public QObject
{
    Q_OBJECT
private slots:
    void textForm_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("text");
        // The quotes inside debugMessage belong to the string's value, so they stay, while those
        // that delimit keys and strings go.
        QTest::newRow("http") << "{\"message\":\"Mesa não encontrada\",\"debugMessage\":\"/mesas/1 "
                                 "-- {\\\"Error\\\":\\\"Mesa não encontrada\\\"}\",\"status\":404}"
                              << "{message: Mesa não encontrada, debugMessage: /mesas/1 -- "
                                 "{\"Error\":\"Mesa não encontrada\"}, status: 404}";
        QTest::newRow("no reply")
            << "{\"message\":null,\"debugMessage\":\"/x -- null\",\"status\":null}"
            << "{message: null, debugMessage: /x -- null, status: null}";
        QTest::newRow("other") << "{\"debugMessage\":\"invalid status 204\",\"status\":500}"
                               << "{debugMessage: invalid status 204, status: 500}";
    }
    void textForm()
    {
        QFETCH(QString, json);
        QFETCH(QString, text);
        // The ordered JSON type keeps the keys as they were parsed. A sorting one would put
        // debugMessage before message and change the text.
        const vn::ErrorMapError e(nlohmann::ordered_json::parse(json.toStdString()));
        QCOMPARE(e.text(), text);
    }
};

QTEST_GUILESS_MAIN(TestErrorMap)
#include "tst_error_map.moc"
