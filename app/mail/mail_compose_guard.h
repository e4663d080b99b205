#pragma once

// The question asked before an unsent mail is thrown away, and the removal of the mail block from
// an edited layout that asks it first.

#include <QCoroTask>
#include <QWidget>

#include "core/state_container.h"
#include "frame/workspace_layout.h"

namespace kesto {

// "쓰던 메일을 버릴까요?": true when "버리기" was chosen; "계속 쓰기" or a dismissed dialog keeps.
QCoro::Task<bool> confirmDiscardMail(QWidget* context);

// Takes a block out of the edited layout; for mail while a compose form holds unsent content,
// only after the user chose to discard it.
QCoro::Task<void> removePieceGuarded(QWidget* context, Container& container, LayoutBlock block);

}  // namespace kesto
