#include "report/RPLayoutOwner.h"

TRPLayoutOwner::~TRPLayoutOwner() = default;
