#pragma once
#include "app/Flag.h"

// A reaction view's open-or-closed switch (its pop-over); off when made.
using TeamFlag = Flag;
