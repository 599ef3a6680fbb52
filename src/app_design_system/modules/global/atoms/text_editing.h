#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace vn {

// A selection by offsets into a text. `base` is where it started, `extent` where it ends (the
// caret); both -1 when there is no selection at all. Equal ends are a caret without a selection.
struct TextSelection
{
    int base = -1;
    int extent = -1;

    static TextSelection none() { return {}; }
    static TextSelection collapsed(int offset) { return { offset, offset }; }
    static TextSelection all(const QString &text) { return { 0, int(text.size()) }; }

    bool isValid() const { return base >= 0 && extent >= 0; }
    bool isCollapsed() const { return base == extent; }
    int start() const { return qMin(base, extent); }
    int end() const { return qMax(base, extent); }
    friend bool operator==(const TextSelection &, const TextSelection &) = default;
};

// A text with its selection.
struct TextEditingValue
{
    QString text;
    TextSelection selection;
    friend bool operator==(const TextEditingValue &, const TextEditingValue &) = default;
};

// Holds the text of an editable field and its selection. Fields, on-screen keypads and pages share
// one controller: whoever writes to it is seen by every field that shows it.
class TextEditingController : public QObject
{
    Q_OBJECT
public:
    explicit TextEditingController(QObject *parent = nullptr);
    explicit TextEditingController(const QString &text, QObject *parent = nullptr);

    const TextEditingValue &value() const { return m_value; }
    void setValue(const TextEditingValue &value);

    QString text() const { return m_value.text; }
    // Replaces the text and leaves no selection.
    void setText(const QString &text);
    TextSelection selection() const { return m_value.selection; }
    void setSelection(const TextSelection &selection);
    void selectAll();
    void clear();

signals:
    // After each change of the text or the selection.
    void changed();

private:
    TextEditingValue m_value;
};

// Turns an edit of a field into the value the field takes: given the value before and after the
// edit, returns the value to keep (a mask inserts its separators, a filter returns oldValue to
// reject the edit). Masks and digit filters implement it.
class TextInputFormatter
{
public:
    virtual ~TextInputFormatter() = default;
    virtual TextEditingValue formatEditUpdate(
        const TextEditingValue &oldValue, const TextEditingValue &newValue) const = 0;
};

using TextInputFormatterPtr = std::shared_ptr<const TextInputFormatter>;

// Runs the formatters in order, each on the result of the one before.
TextEditingValue applyFormatters(const QList<TextInputFormatterPtr> &formatters,
    const TextEditingValue &oldValue, TextEditingValue newValue);

} // namespace vn
