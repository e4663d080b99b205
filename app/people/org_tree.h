#pragma once

// The organisation tree of the signed-in session (its records and queries: people_records.h).

#include <QString>

#include "core/async_value.h"
#include "core/person.h"
#include "people/people_records.h"
#include "core/state_container.h"

class QWidget;

namespace kesto {

// Loaded with the chat session (empty without one); invalidated when the realtime link comes
// online again and by the screens that open on a tree read before, so presence is read anew.
extern const AsyncProvider<OrgTree> orgTreeProvider;

// When the container already holds a tree, reads it again after the view's next frame (if the
// view still lives then): a screen opens on the cached tree and then shows a fresh one.
void refreshOrgTreeAfterFrame(QWidget* view, Container& container);

}  // namespace kesto
