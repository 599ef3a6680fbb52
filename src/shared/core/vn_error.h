#pragma once

#include "shared/core/stack_trace.h"

#include <QString>
#include <exception>

namespace vn {

// Base of every failure the project throws. Carries the text the user or the log sees.
//
// A vn::Error itself is a text for the person, routed by its prefix ("show-", "snack-",
// "ignore-"; see loadingWrapper), and an unprefixed one is shown nowhere. Every other failure
// throws one of the kinds below (or a kind of its own): the loading wrapper treats those as
// technical errors and shows the full error dialog, or hands them to the caller's customError.
class Error : public std::exception
{
public:
    explicit Error(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) { }
    const QString &text() const noexcept { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// A failure of the system rather than a message for the person, needing no kind of its own.
// Keeps the stack where it was made, for the error dialog's technical block.
class TechnicalError : public Error
{
public:
    explicit TechnicalError(QString text) : Error(std::move(text)) { }
    const StackTrace &stack() const noexcept { return m_stack; }

private:
    StackTrace m_stack = StackTrace::capture();
};

// An operation in a state that does not allow it: "No element", "Navigator needs state!".
class StateError : public TechnicalError
{
public:
    using TechnicalError::TechnicalError;
};

// A value of the wrong kind: "type 'Null' is not a subtype of type 'Map<String, dynamic>'".
class TypeError : public TechnicalError
{
public:
    using TechnicalError::TechnicalError;
};

// A text in the wrong format: "FormatError: Invalid Base64 content".
class FormatError : public TechnicalError
{
public:
    using TechnicalError::TechnicalError;
};

// The stack where a failure was made, one frame a line: empty for a failure that kept none.
QString failureStack(std::exception_ptr failure);

} // namespace vn
