// The records the host and the translator exchange, byte for byte as the host reads
// them. Every size and offset is part of the host interface and pinned below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/local_time.h"

namespace talkgate {

using _SYSTEMTIME = win32::SYSTEMTIME;

// Three 4-byte biases fill offsets 0 to 11 and the two 16-byte SYSTEMTIMEs sit at 12 and 28, so
// UTCoffset lands at 44; the one-byte DST at 48 is padded to 52 by the 4-byte alignment.
struct _TZI {
  std::int32_t Bias;
  std::int32_t StandardBias;
  std::int32_t DaylightBias;
  _SYSTEMTIME StandardDate;
  _SYSTEMTIME DaylightDate;
  std::int32_t UTCoffset;
  std::uint8_t DST;
};
// Reordering or retyping any field fails the build here rather than shifting what the host reads.
static_assert(sizeof(_TZI) == 52 && offsetof(_TZI, StandardDate) == 12 && offsetof(_TZI, DaylightDate) == 28 &&
              offsetof(_TZI, UTCoffset) == 44 && offsetof(_TZI, DST) == 48);

// Broken-down time as `Vrt_ReadClock` fills it.
struct tm {
  // Nine int32 fields and nothing else, 36 bytes; std::tm may be larger or ordered differently, so
  // Vrt_ReadClock copies it field by field instead of casting.
  std::int32_t tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
};
static_assert(sizeof(tm) == 36);

// Layout traced: the int32 at 0, two bytes at 4 and 5, then three 81-byte arrays from 6 end at 249
// and are padded to 252 for the int32 array. That array's 324 bytes end at 576, the next 81 bytes
// end at 657, padding brings the last int32 array to 660, and 660 + 324 = 984.
struct _SYSTEM_STATUS {
  std::int32_t si_PanelID;
  std::uint8_t sb_AsyncStatus;
  std::uint8_t sb_DownloadingFirmware;
  std::uint8_t sb_Devices[81];
  std::uint8_t sb_DeviceCabinetTamper[81];
  std::uint8_t sb_DevicePowerFail[81];
  std::int32_t sb_FirmwareVersion[81];
  std::uint8_t sb_InvalidDeviceType[81];
  std::int32_t si_InvalidSerialNumber[81];
};
static_assert(sizeof(_SYSTEM_STATUS) == 984 && alignof(_SYSTEM_STATUS) == 4);
static_assert(offsetof(_SYSTEM_STATUS, sb_Devices) == 6 && offsetof(_SYSTEM_STATUS, sb_FirmwareVersion) == 252 &&
              offsetof(_SYSTEM_STATUS, sb_InvalidDeviceType) == 576 &&
              offsetof(_SYSTEM_STATUS, si_InvalidSerialNumber) == 660);

// Members of the event-data union.
struct _DATA_CNA { std::int64_t sl_CardNumber; };
struct _DATA_STATUS_CHG { std::uint8_t sb_NewStatus; std::uint8_t sb_OldStatus; std::int16_t sw_ComStatus; };
// The 8-byte card number puts the issue code at 8 and the score at 12, 16 bytes in all.
struct _DATA_CA { std::int64_t sl_CardNumber; std::uint32_t sl_IssueCode; std::uint32_t sl_BioScore; };
struct _DATA_FC { std::uint32_t sl_FacilityCode; std::uint32_t sl_IssueCode; };
struct _DATA_CMDREQ { std::int64_t sl_CardNumber; };
struct _DATA_CMDRES { std::uint8_t sb_Results; };
// Two uint32 fields, then the 32-byte string from offset 8, 40 bytes in all.
struct _DATA_STATUSREQUEST { std::uint32_t sl_StatusType; std::uint32_t sl_Status; std::int8_t sc_String[32]; };
// 8 + 32 bytes put sl_EventType at 40 and sl_EventID at 44; at 48 bytes this is the largest member
// and sets the union's size.
struct _DATA_ASSET {
  std::int64_t sl_CardNumber;
  std::uint8_t sl_AssetID[32];
  std::int32_t sl_EventType;
  std::int32_t sl_EventID;
};
struct _DATA_INTERCOM { std::uint32_t sl_IntercomData; std::uint32_t sl_LineNumber; };
// EndTime at 20 follows from the 4-byte Channel plus one 16-byte SYSTEMTIME.
struct _DATA_VIDEOEVENT { std::int32_t Channel; _SYSTEMTIME StartTime; _SYSTEMTIME EndTime; };
struct _DATA_TRANSMITTER { std::uint32_t TransmitterID; };
struct _DATA_WKSTN_CARD { std::int64_t sl_CardNumber; std::uint32_t sl_WorkstationID; };
struct _DATA_RECEIVER {
  std::int16_t ReceiverID;
  std::int16_t LineNum;
  std::int16_t Area;
  std::int16_t UserID;
  std::uint8_t EventCode[10];
};
struct _DATA_AREAAPB { std::int32_t sl_AreaAPBID; };
struct _DATA_INTRUSION { std::int16_t Area; std::int16_t UserID; };
struct _DATA_USERCMD { std::int64_t sl_CardNumber; std::uint32_t sl_AlarmMaskGroup; };
struct _DATA_ALARMMASKGROUP { std::uint32_t sl_AlarmMaskGroup; };
struct _DATA_EVENT_ROUTING { std::uint32_t sl_SourceWorkstation; };

// The int64 card numbers give the union 8-byte alignment and _DATA_ASSET gives its 48 bytes; only
// one member is meaningful per record.
union _EVENTDATA {
  _DATA_CNA us_DataCNA;
  _DATA_STATUS_CHG us_DataStatusChg;
  _DATA_CA us_DataCA;
  _DATA_FC us_DataFC;
  _DATA_CMDREQ us_DataCmdReq;
  _DATA_CMDRES us_DataCmdRes;
  _DATA_STATUSREQUEST us_StatusRequest;
  _DATA_ASSET us_AssetData;
  _DATA_INTERCOM us_IntercomData;
  _DATA_VIDEOEVENT us_VideoData;
  _DATA_TRANSMITTER us_TransmitterData;
  _DATA_WKSTN_CARD us_WorkstationCardData;
  _DATA_RECEIVER us_ReceiverData;
  _DATA_AREAAPB us_AreaAPBData;
  _DATA_INTRUSION us_IntrusionData;
  _DATA_USERCMD us_UserCmdData;
  _DATA_ALARMMASKGROUP us_AlarmMaskGroupData;
  _DATA_EVENT_ROUTING us_EventRoutingData;
};
static_assert(sizeof(_EVENTDATA) == 48 && alignof(_EVENTDATA) == 8);
static_assert(offsetof(_DATA_STATUSREQUEST, sc_String) == 8 && offsetof(_DATA_ASSET, sl_EventType) == 40 &&
              offsetof(_DATA_ASSET, sl_EventID) == 44 && offsetof(_DATA_VIDEOEVENT, EndTime) == 20 &&
              offsetof(_DATA_RECEIVER, EventCode) == 8 && offsetof(_DATA_CA, sl_BioScore) == 12);

// The host event record.
struct _VRTMESSAGE {
  // SendTemplateEvent sets this to sizeof the record, 104.
  std::uint32_t sl_Size;
  std::uint8_t sb_MessageType;
  std::uint8_t sb_EventType;
  std::uint8_t sb_AssociatedText;
  std::uint8_t sb_TotalNumberOfTextMessagesToFollow;
  std::uint32_t sl_SerialNumber;
  std::uint32_t sl_Time;
  std::uint32_t sl_InitiatingEventID;
  std::uint32_t sl_EventParamValue;
  std::uint32_t sl_TransmitterID;
  std::uint32_t sl_TransmitterInputID;
  std::uint32_t sl_SegmentID;
  std::int16_t ss_AccessPanelID;
  std::int16_t sb_DeviceID;
  std::int16_t sb_InputDevID;
  std::int16_t sb_EventID;
  std::uint8_t sb_IV;
  std::uint8_t sb_InputArg;
  std::uint8_t sb_InternalLUN;
  std::uint8_t sb_InternalZoneID;
  std::uint8_t sb_InternalDeviceID;
  std::uint8_t sb_EventDataType;
  std::uint8_t sb_EventParam;
  std::uint8_t sb_DeviceType;
  // The header fields end at 52; the union's 8-byte alignment inserts 4 padding bytes, so it
  // starts at 56 and 56 + 48 = 104.
  _EVENTDATA su_EventData;
};
static_assert(sizeof(_VRTMESSAGE) == 104 && alignof(_VRTMESSAGE) == 8);
static_assert(offsetof(_VRTMESSAGE, sb_MessageType) == 4 && offsetof(_VRTMESSAGE, sb_EventType) == 5 &&
              offsetof(_VRTMESSAGE, sb_AssociatedText) == 6 &&
              offsetof(_VRTMESSAGE, sb_TotalNumberOfTextMessagesToFollow) == 7 &&
              offsetof(_VRTMESSAGE, sl_SerialNumber) == 8 && offsetof(_VRTMESSAGE, sl_Time) == 12 &&
              offsetof(_VRTMESSAGE, sl_InitiatingEventID) == 16 && offsetof(_VRTMESSAGE, sl_EventParamValue) == 20 &&
              offsetof(_VRTMESSAGE, sl_TransmitterID) == 24 && offsetof(_VRTMESSAGE, sl_TransmitterInputID) == 28 &&
              offsetof(_VRTMESSAGE, sl_SegmentID) == 32 && offsetof(_VRTMESSAGE, ss_AccessPanelID) == 36 &&
              offsetof(_VRTMESSAGE, sb_DeviceID) == 38 && offsetof(_VRTMESSAGE, sb_InputDevID) == 40 &&
              offsetof(_VRTMESSAGE, sb_EventID) == 42 && offsetof(_VRTMESSAGE, sb_IV) == 44 &&
              offsetof(_VRTMESSAGE, sb_InputArg) == 45 && offsetof(_VRTMESSAGE, sb_InternalLUN) == 46 &&
              offsetof(_VRTMESSAGE, sb_InternalZoneID) == 47 && offsetof(_VRTMESSAGE, sb_InternalDeviceID) == 48 &&
              offsetof(_VRTMESSAGE, sb_EventDataType) == 49 && offsetof(_VRTMESSAGE, sb_EventParam) == 50 &&
              offsetof(_VRTMESSAGE, sb_DeviceType) == 51 && offsetof(_VRTMESSAGE, su_EventData) == 56);

// The older record, declared by three operations of IDistributeEvent; never sent.
struct _OLDDATA_CNA { std::uint32_t sl_CardNumber; };
// Card numbers here are 32-bit instead of the 64-bit ones in the current members, so no old member
// lines up with its current counterpart.
struct _OLDDATA_CA { std::uint32_t sl_CardNumber; std::uint32_t sl_IssueCode; std::uint32_t sl_BioScore; };
struct _OLDDATA_CMDREQ { std::uint32_t sl_CardNumber; };
// 4 + 32 + 4 + 4 = 44 bytes, the largest old member, so _OLDEVENTDATA is 44 bytes with 4-byte
// alignment.
struct _OLDDATA_ASSET {
  std::uint32_t sl_CardNumber;
  std::uint8_t sl_AssetID[32];
  std::int32_t sl_EventType;
  std::int32_t sl_EventID;
};
struct _OLDDATA_WKSTN_CARD { std::uint32_t sl_CardNumber; std::uint32_t sl_WorkstationID; };

union _OLDEVENTDATA {
  _OLDDATA_CNA us_DataCNA;
  _DATA_STATUS_CHG us_DataStatusChg;
  _OLDDATA_CA us_DataCA;
  _DATA_FC us_DataFC;
  _OLDDATA_CMDREQ us_DataCmdReq;
  _DATA_CMDRES us_DataCmdRes;
  _DATA_STATUSREQUEST us_StatusRequest;
  _OLDDATA_ASSET us_AssetData;
  _DATA_INTERCOM us_IntercomData;
  _DATA_VIDEOEVENT us_VideoData;
  _DATA_TRANSMITTER us_TransmitterData;
  _OLDDATA_WKSTN_CARD us_WorkstationCardData;
  _DATA_RECEIVER us_ReceiverData;
  _DATA_AREAAPB us_AreaAPBData;
  _DATA_INTRUSION us_IntrusionData;
};
static_assert(sizeof(_OLDEVENTDATA) == 44 && alignof(_OLDEVENTDATA) == 4);

// Same total size, 104, as _VRTMESSAGE but a different field order with natural padding. Three
// bytes pad after sb_MessageType so the serial number sits at 8, one byte after sb_EventType so
// sb_EventID sits at 24, and the union starts at 60; 60 + 44 = 104. The two records cannot be read
// as each other.
struct _OLDVRTMESSAGE {
  std::uint32_t sl_Size;
  std::uint8_t sb_MessageType;
  std::uint32_t sl_SerialNumber;
  std::uint32_t sl_Time;
  std::int16_t ss_AccessPanelID;
  std::int16_t sb_DeviceID;
  std::int16_t sb_InputDevID;
  std::uint8_t sb_EventType;
  std::int16_t sb_EventID;
  std::uint32_t sl_InitiatingEventID;
  std::uint8_t sb_IV;
  std::uint8_t sb_InputArg;
  std::uint8_t sb_InternalLUN;
  std::uint8_t sb_InternalZoneID;
  std::uint8_t sb_InternalDeviceID;
  std::uint8_t sb_EventDataType;
  std::uint8_t sb_EventParam;
  std::uint32_t sl_EventParamValue;
  std::uint32_t sl_TransmitterID;
  std::uint32_t sl_TransmitterInputID;
  std::uint8_t sb_DeviceType;
  std::uint8_t sb_AssociatedText;
  std::uint32_t sl_SegmentID;
  _OLDEVENTDATA su_EventData;
};
static_assert(sizeof(_OLDVRTMESSAGE) == 104 && alignof(_OLDVRTMESSAGE) == 4);
static_assert(offsetof(_OLDVRTMESSAGE, sl_SerialNumber) == 8 && offsetof(_OLDVRTMESSAGE, sl_Time) == 12 &&
              offsetof(_OLDVRTMESSAGE, ss_AccessPanelID) == 16 && offsetof(_OLDVRTMESSAGE, sb_DeviceID) == 18 &&
              offsetof(_OLDVRTMESSAGE, sb_InputDevID) == 20 && offsetof(_OLDVRTMESSAGE, sb_EventType) == 22 &&
              offsetof(_OLDVRTMESSAGE, sb_EventID) == 24 && offsetof(_OLDVRTMESSAGE, sl_InitiatingEventID) == 28 &&
              offsetof(_OLDVRTMESSAGE, sb_IV) == 32 && offsetof(_OLDVRTMESSAGE, sb_EventParam) == 38 &&
              offsetof(_OLDVRTMESSAGE, sl_EventParamValue) == 40 && offsetof(_OLDVRTMESSAGE, sl_TransmitterID) == 44 &&
              offsetof(_OLDVRTMESSAGE, sl_TransmitterInputID) == 48 && offsetof(_OLDVRTMESSAGE, sb_DeviceType) == 52 &&
              offsetof(_OLDVRTMESSAGE, sb_AssociatedText) == 53 && offsetof(_OLDVRTMESSAGE, sl_SegmentID) == 56 &&
              offsetof(_OLDVRTMESSAGE, su_EventData) == 60);

// Two int32 fields, two int16 fields, then accessMode at 12, 16 bytes with no padding.
struct _READER_INFO {
  std::int32_t CtrlType;
  std::int32_t altRdrID;
  std::int16_t altRdrSpec;
  std::int16_t rexEvents;
  std::int32_t accessMode;
};
static_assert(sizeof(_READER_INFO) == 16 && offsetof(_READER_INFO, accessMode) == 12);

// Three padding bytes follow the one-byte flag so the int32 sits at 4, 8 bytes in all.
struct _FIPS_MODE_CONTROLLER_ENCRTYPTION_PARAMS {
  std::uint8_t sb_FipsModeFlag;
  std::int32_t si_ActiveMasterKeyNumber;
};
static_assert(sizeof(_FIPS_MODE_CONTROLLER_ENCRTYPTION_PARAMS) == 8);

// The widened message that the host's extended message operation takes: the first 52
// bytes as in _VRTMESSAGE (sl_Size 216), then the event data from offset 56. Only the
// part the translator fills is named; the rest of the layout belongs to the host.
struct WidenedVrtMessage {
  std::uint8_t header[52];
  // Occupies the same 4 bytes that are padding in _VRTMESSAGE before its union.
  std::uint8_t reserved52[4];
  // 160 bytes, room for the 48-byte _EVENTDATA and more.
  std::uint8_t event_data[160];
};
static_assert(sizeof(WidenedVrtMessage) == 216);

// Event classes, codes, data types and status types the translator uses.
namespace host_codes {
// The uint8 values fit the byte-wide class and data-type fields of _VRTMESSAGE; the uint32 values
// match the type of sl_StatusType and sl_Status in _DATA_STATUSREQUEST.
inline constexpr std::uint8_t kAlarmMonitorEvent = 0;
inline constexpr std::uint8_t kStatusChange = 1;
inline constexpr std::uint8_t kIntercomEvent = 10;
inline constexpr std::uint8_t kFreeText = 30;
inline constexpr std::uint8_t kDataNone = 0;
// SendTemplateEvent uses this for records that carry no event data.
inline constexpr std::uint8_t kDataEmpty = 3;
inline constexpr std::uint8_t kDataStatus = 19;
inline constexpr std::uint8_t kDataIntercom = 21;
inline constexpr std::uint32_t kStatusLine = 0;
inline constexpr std::uint32_t kStatusConnected = 110;
inline constexpr std::uint32_t kStatusQueued = 111;
inline constexpr std::uint32_t kStatusAnalytic = 113;
inline constexpr std::uint32_t kLineError = 10;
inline constexpr std::uint32_t kLineOk = 11;
}  // namespace host_codes

}  // namespace talkgate
