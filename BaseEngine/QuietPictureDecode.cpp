#include "BaseEngine/QuietPictureDecode.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

void QuietPictureDecode::Install()
{
    // Rules set here are weighed before those of QT_LOGGING_CONF and
    // QT_LOGGING_RULES, so the environment still decides last.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.gui.imageio*=false"));
}
