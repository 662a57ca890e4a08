// The console operations: keyboard, mouse, drawn pointer, screen primitives
// and save areas.
#pragma once
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/pointer.h"
#include "platform/save_area.h"
#include "platform/screen.h"
