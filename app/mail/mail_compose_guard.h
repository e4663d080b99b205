#pragma once

// The question asked before an unsent mail is thrown away.

#include <QCoroTask>
#include <QWidget>


namespace kesto {

// "쓰던 메일을 버릴까요?": true when "버리기" was chosen; "계속 쓰기" or a dismissed dialog keeps.
QCoro::Task<bool> confirmDiscardMail(QWidget* context);

}  // namespace kesto
