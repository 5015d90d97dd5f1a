#pragma once

// Names of the program's resources, shared by the resource script and the code.
#define VELMORANT_APP_ICON L"APPICON"
#define VELMORANT_MAKER_ICON L"BRONTAVELLICOR"
