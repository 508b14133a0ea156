/*
 * Defines the shared set state and formats section names: set 7 gives Config007.
 */
#include "config/setup_values.h"

#include <cstdio>

ConfigSetState stConfigSet;

std::string ConfigSectionName(int set)
{
    char name[32];
    std::snprintf(name, sizeof name, "Config%03i", set);
    return name;
}
