#pragma once

// Compiled into every file of the core library. The core holds no widgets and no printing:
// including a Qt Widgets or Print Support header there stops the build at that header's
// export macro ("attempt to use poisoned"). Widgets belong in the ui library.
#pragma GCC poison Q_WIDGETS_EXPORT Q_PRINTSUPPORT_EXPORT
