// The store's messages word causes as the platform services do.
#pragma once

#include "Platform/ErrorText.h"
