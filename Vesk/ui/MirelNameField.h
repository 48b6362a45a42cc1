#pragma once
#include <QWidget>

class QLineEdit;

// The assistant's name as a settings row: "Name" and a field that saves on
// Return only (a rename keeps the first 32 characters). The field follows the
// stored name, so a name cut or trimmed by the rename, or changed elsewhere,
// shows at once. Edits left without Return are not saved.
class MirelNameField : public QWidget {
    Q_OBJECT
public:
    explicit MirelNameField(QWidget* parent = nullptr);

    static constexpr int fieldWidth = 180;
    QLineEdit* field() const { return m_field; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();

    QLineEdit* m_field;
};
