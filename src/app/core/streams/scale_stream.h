#pragma once

#include <QObject>
#include <QString>

namespace vn {

// The scale stream: one event for each weight the scale hub delivered to the sale that asked for
// it (`sale`), as the amount text it makes ("0,735" with three quantity decimals).
class ScaleStream : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    void notify(const QObject *sale, const QString &amountText) { emit stream(sale, amountText); }

signals:
    void stream(const QObject *sale, const QString &amountText);
};

// The one scale stream, created on first use, never closed.
ScaleStream &scaleStream();

} // namespace vn
