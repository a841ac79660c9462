#include "history/history.h"

#include "core/state.h"

void beginChange() { ++state.modifiedCount; }
