// The table model in one include: values, schemas, rows, their storage and
// tables. Each class has a header of its own; this one gathers them for
// callers that use the model as a whole.
#pragma once

#include "model/helper.h"
#include "model/row.h"
#include "model/schema.h"
#include "model/table.h"
#include "model/table_builder.h"
#include "model/types.h"
#include "model/value_store.h"
