#pragma once

#include <QWidget>

namespace vn {

// The developers' own check screen: a top bar titled "GridView com Colunas Dinâmicas" and one
// common button with its default caption, which reads a sample company record and writes it to
// the debug output ("[]>>" and the record). Nothing is stored or sent.
class GridViewTestScreen : public QWidget
{
    Q_OBJECT
public:
    explicit GridViewTestScreen(QWidget *parent = nullptr);

    // What the button does.
    static void readSampleCompany();
};

// The page of the "test" route; it shows GridViewTestScreen and nothing else.
class TestPage : public QWidget
{
    Q_OBJECT
public:
    explicit TestPage(QWidget *parent = nullptr);
};

} // namespace vn
