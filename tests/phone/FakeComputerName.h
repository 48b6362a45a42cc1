#pragma once
#include "platform/ComputerName.h"

// This computer's display name, as a test sets it.
class FakeComputerName final : public ComputerName {
public:
    explicit FakeComputerName(const QString& name) : m_name(name) { setForTesting(this); }
    ~FakeComputerName() override { setForTesting(nullptr); }
    QString shown() override { return m_name; }

private:
    QString m_name;
};
