// The test programs link the plugin's code in instead of loading it, so the
// windows and exports that the program loads on first use are here at once.
#include <QtPlugin>

Q_IMPORT_PLUGIN(ToolsPlugin)
