#pragma once
// The virtual-key numbers live with the platform layer (the toolkit needs
// them without the model); the model's code may keep including them here.
#include "platform/VirtualKeys.h"
