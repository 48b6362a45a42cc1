#pragma once
#include "guide/GuideState.h"

#include <QPointer>
#include <QWidget>

class GuideField;

// The goal panel's content: what the user wants to do in the app in front.
// Return starts the guide (a blank goal does nothing), Esc ends it.
class GuideAskView : public QWidget {
    Q_OBJECT
public:
    explicit GuideAskView(GuideState* state, QWidget* parent = nullptr);

    GuideField* field() const { return m_field; }
    static QString placeholder(const QString& appName);
    static QString hint();
    static constexpr int width = 440;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QPointer<GuideState> m_state;
    GuideField* m_field;
};
