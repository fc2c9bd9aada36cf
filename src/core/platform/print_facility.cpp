#include "core/platform/print_facility.h"

#include "core/platform/system_print_facility.h"

PrintFacility &PrintFacility::system()
{
    static SystemPrintFacility facility;
    return facility;
}
