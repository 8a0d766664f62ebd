#pragma once
// The language texts of kestrelctl's lines about what reached the keyboard
// after a change, so that they speak the language in force as the refusals
// do.  Each line is a whole sentence of its own, "stored, not sent" and
// "not sent" included, so that a translation may order its words freely.
// Plain constants; any thread.
namespace DeliveryText {
constexpr int NothingToSend = 1630;
constexpr int StoredByProgram = 1631;
constexpr int NotTakenSendOnly = 1632;  // "%s of %s reports"
constexpr int NotTaken = 1633;
constexpr int ProgramTriesAgain = 1634;
constexpr int MacrosTooLong = 1635;  // "%s macro(s)"
constexpr int ProgramEndedSendOnly = 1636;
constexpr int ProgramEnded = 1637;
constexpr int ApplySendsAgain = 1638;
constexpr int ProgramSilentSendOnly = 1639;
constexpr int ProgramSilent = 1640;
constexpr int NoAnswerInTimeSendOnly = 1641;
constexpr int NoAnswerInTime = 1642;
constexpr int ProgramGoesOn = 1643;
constexpr int StoredNotAccessible = 1644;
constexpr int ProgramSendsOnceOpen = 1645;
constexpr int StoredNotConnected = 1646;
constexpr int ProgramSendsOnceConnected = 1647;
constexpr int SentByProgram = 1648;
constexpr int ProgramSends = 1649;
constexpr int StoredProgramSends = 1650;
constexpr int ApplySendsOnceConnected = 1651;
constexpr int Sent = 1652;
constexpr int StoredAndSent = 1653;
constexpr int NotAccessible = 1654;
constexpr int NotConnected = 1655;
}  // namespace DeliveryText
