#include "core/platform/print_facility.h"

#include "ui/platform/system_print_facility.h"

PrintFacility &PrintFacility::system()
{
    static SystemPrintFacility facility;
    return facility;
}
