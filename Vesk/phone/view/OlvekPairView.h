#pragma once
#include "phone/OlvekPairModel.h"
#include "ui/KeyedRows.h"

#include <QWidget>
#include <functional>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class ToggleSwitch;

// The "Pair your iPhone" content: the QR code of the pair link with its code's
// time, the switches for iCloud pairing and the simulator route, and the paired
// phones with a test ring and a remove button. It paints an OlvekPairModel.
class OlvekPairView : public QWidget {
    Q_OBJECT
public:
    explicit OlvekPairView(QWidget* parent = nullptr);
    // For tests: the model's route lookup given.
    OlvekPairView(OlvekPairModel::Lookup lookup, QWidget* parent);

    OlvekPairModel& model() { return *m_model; }

    // The relay's address and state: the live relay's unless a test sets another.
    static std::function<OlvekPairModel::Relay()>& relay();

    static constexpr int width = 520;

protected:
    void showEvent(QShowEvent* event) override;

private:
    class CodePanel;
    class PhoneRow;

    void build();
    void sync();

    OlvekPairModel* m_model = nullptr;
    QWidget* m_callsOff = nullptr;
    CodePanel* m_panel = nullptr;
    QLabel* m_worksUntil = nullptr;
    QWidget* m_icloud = nullptr;
    ToggleSwitch* m_icloudSwitch = nullptr;
    QLabel* m_icloudStatus = nullptr;
    ToggleSwitch* m_simulator = nullptr;
    QLabel* m_reach = nullptr;
    QLabel* m_none = nullptr;
    QVBoxLayout* m_list = nullptr;
    std::unique_ptr<KeyedRows<PhoneRow>> m_rows;
    QLabel* m_footnote = nullptr;
};
