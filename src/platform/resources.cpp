/*
 * Registers the resource collection compiled in under the name vorlin.
 */
#include "platform/resources.h"

#include <QtGlobal>

void registerResources()
{
    Q_INIT_RESOURCE(vorlin);
}
