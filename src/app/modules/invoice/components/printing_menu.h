#pragma once

#include "shared/models/pagamento.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace vn {

// Entries the printing menu makes itself: report settings that carry only an id.
inline constexpr qint64 kNfceEntry = -1; // "NFCE": print the order's note
inline constexpr qint64 kGenerateNfceEntry = -2; // "GERAR NFCE": open the NFC-e dialog
inline constexpr qint64 kProductionReprintEntry = -3; // "REIMPRESSÃO PRODUÇÃO"

// The entries of "Opções de Impressão", one full-width button each, 20 apart: the server's report
// settings (by their description, "N/A" without one), "NFCE" when the order has a note or else
// "GERAR NFCE" when the employee may bill, "REIMPRESSÃO PRODUÇÃO", and "Térmica Padrão". A report
// entry closes the menu with its setting; "Térmica Padrão" runs the default thermal print and
// leaves the menu open. The keyboard moves between the entries with the arrows or Tab, the
// focused one drawn with a ring, and Enter presses it.
class PrintingMenuContent : public QWidget
{
    Q_OBJECT
public:
    struct Params
    {
        QList<ConfiguracaoRelatorioItem> reports {};
        bool hasNote = false;
        bool mayGenerateNote = false; // the employee's "FATVENDA" row releases it
        std::function<void()> onDefaultPrint {};
    };

    explicit PrintingMenuContent(Params params, QWidget *parent = nullptr);

    // The entries that close the menu, in their order.
    const QList<ConfiguracaoRelatorioItem> &entries() const { return m_entries; }
    // The captions of the buttons, in their order.
    QStringList captions() const;

    static QString caption(const ConfiguracaoRelatorioItem &entry);

    // The buttons, in their order; the first one takes the focus when the menu opens.
    const QList<QWidget *> &buttons() const { return m_buttons; }

private:
    void choose(const ConfiguracaoRelatorioItem &entry);

    QList<ConfiguracaoRelatorioItem> m_entries;
    QList<QWidget *> m_buttons;
};

} // namespace vn
