#include "ui/gui.h"

Gui gui;
