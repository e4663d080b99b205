// Checked as a file of the store layer: its own layer and the base only.
#include "core/json.h"
#include "store/sql_database.h"
#include <QString>
