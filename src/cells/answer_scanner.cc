#include "cells/answer_scanner.h"

namespace zelkora {

namespace {

constexpr std::uint8_t Esc = 0x1b;

bool IsDigit(std::uint8_t byte) {
  return byte >= '0' && byte <= '9';
}
bool IsParameterOrIntermediate(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x3F;
}

}  // namespace

AnswerScanner AnswerScanner::Midway() {
  AnswerScanner scanner;
  scanner.state_ = State::Midway;
  return scanner;
}

void AnswerScanner::BeginReport() {
  state_ = State::Report;
  report_size_ = 0;
}

void AnswerScanner::BeginAttributes() {
  state_ = State::Attributes;
}

AnswerScanner::Step AnswerScanner::Feed(std::uint8_t byte) {
  took_ = true;
  switch (state_) {
    case State::Ground:
      if (byte == Esc) state_ = State::Escape;
      return Step::More;
    case State::Escape:
      if (byte == '[') {
        state_ = State::Attributes;
      } else if (byte == 'P') {
        BeginReport();
      } else if (byte != Esc) {
        state_ = State::Ground;
      }
      return Step::More;
    case State::Midway:
    case State::MidwayDollar:
      return FeedMidway(byte);
    case State::Attributes:
      if (IsParameterOrIntermediate(byte)) return Step::More;
      state_ = State::Ground;
      if (byte == 'c') return Step::Attributes;
      took_ = false;
      return Step::NotAnswer;
    case State::Report:
      if (byte == Esc) {
        state_ = State::ReportEscape;
      } else if (report_size_ < MaxSequenceBytes) {
        report_[report_size_++] = static_cast<char>(byte);
      } else {
        state_ = State::Ground;
        took_ = false;
        return Step::Overlong;
      }
      return Step::More;
    case State::ReportEscape:
      return EndReport(byte);
  }
  return Step::More;
}

AnswerScanner::Step AnswerScanner::Scan(std::uint8_t byte) {
  const Step step = Feed(byte);
  // Looked at again from Ground or after an ESC, a byte ends nothing.
  if (!took_) Feed(byte);
  return step == Step::NotAnswer ? Step::More : step;
}

// Parameters up to the 'c' of the device attributes, or "$r" inside a report, with the
// start of either taken already; anything else is looked at from its start.
AnswerScanner::Step AnswerScanner::FeedMidway(std::uint8_t byte) {
  if (state_ == State::Midway) {
    if (IsDigit(byte) || byte == ';' || byte == '?') return Step::More;
    if (byte == '$') {
      state_ = State::MidwayDollar;
      return Step::More;
    }
    if (byte == 'c') {
      state_ = State::Ground;
      return Step::Attributes;
    }
  } else if (byte == 'r') {
    // Inside a report whose "ESC P 1" the keyboard took.
    BeginReport();
    for (char c : std::string_view("1$r")) report_[report_size_++] = c;
    return Step::More;
  }
  state_ = State::Ground;
  return Feed(byte);
}

// "1$r" Ps " q" ESC \: the shape; anything else (the refusal "0$r") says there is none.
AnswerScanner::Step AnswerScanner::EndReport(std::uint8_t byte) {
  const std::string_view text(report_, report_size_);
  report_size_ = 0;
  if (byte != '\\') {
    // Not the string's end: the ESC starts whatever comes next.
    state_ = State::Escape;
    took_ = false;
    return Step::NoShape;
  }
  state_ = State::Ground;
  constexpr std::string_view Valid = "1$r";
  constexpr std::string_view Final = " q";
  if (text.size() <= Valid.size() + Final.size() || text.substr(0, Valid.size()) != Valid ||
      text.substr(text.size() - Final.size()) != Final) {
    return Step::NoShape;
  }
  const std::string_view shape =
      text.substr(Valid.size(), text.size() - Valid.size() - Final.size());
  if (shape.size() > sizeof shape_) return Step::NoShape;
  for (char c : shape) {
    if (!IsDigit(static_cast<std::uint8_t>(c))) return Step::NoShape;
  }
  shape_size_ = shape.size();
  for (std::size_t i = 0; i < shape.size(); ++i) shape_[i] = shape[i];
  return Step::Shape;
}

}  // namespace zelkora
