// The 69 forwarded functions of the search service by export ordinal: Sk<rest> forwards to Ski<rest>.
// Shared by the C++ loader and the assembly forwarders, so it holds preprocessor text only.
#ifndef SEEKRELAY_ENTRIES_H_
#define SEEKRELAY_ENTRIES_H_

// The entry cell of a function is cell number (ordinal - 1) of the import table.
#define SEEKRELAY_ENTRY_COUNT 69

// X(ordinal, rest), in ordinal order.
#define SEEKRELAY_ENTRIES(X)                              \
  X(1, IdClose)                                           \
  X(2, IdDocumentCancel)                                  \
  X(3, IdDocumentCheck)                                   \
  X(4, IdDocumentClose)                                   \
  X(5, IdDocumentGetCertified)                            \
  X(6, IdDocumentGetCodeSetCount)                         \
  X(7, IdDocumentGetCodeSetFileType)                      \
  X(8, IdDocumentGetCodeSetNote)                          \
  X(9, IdDocumentGetCodeSetPrimaryFile)                   \
  X(10, IdDocumentGetCodeSetRequiredSoftware)             \
  X(11, IdDocumentGetCodeSetRequiredSoftwareCount)        \
  X(12, IdDocumentGetCodeSetRequiredSoftwareFlavor)       \
  X(13, IdDocumentGetCodeSetRequiredSoftwareMaxVersion)   \
  X(14, IdDocumentGetCodeSetRequiredSoftwareMinVersion)   \
  X(15, IdDocumentGetCodeSetRequiredSoftwarePrimary)      \
  X(16, IdDocumentGetCodeSetRequiredSoftwareType)         \
  X(17, IdDocumentGetCodeSetType)                         \
  X(18, IdDocumentGetDriverRevision)                      \
  X(19, IdDocumentGetInterface)                           \
  X(20, IdDocumentGetInterfaceCount)                      \
  X(21, IdDocumentGetModelCount)                          \
  X(22, IdDocumentGetModelDescription)                    \
  X(23, IdDocumentGetModelInstrumentType)                 \
  X(24, IdDocumentGetModelManufacturer)                   \
  X(25, IdDocumentGetModelManufacturerCount)              \
  X(26, IdDocumentGetModelModel)                          \
  X(27, IdDocumentGetKvSupported)                         \
  X(28, IdDocumentGetOS)                                  \
  X(29, IdDocumentGetOSCount)                             \
  X(30, IdDocumentGetPrefix)                              \
  X(31, IdDocumentGetRequiredSupportSoftware)             \
  X(32, IdDocumentGetRequiredSupportSoftwareCount)        \
  X(33, IdDocumentGetRequiredSupportSoftwareMaxVersion)   \
  X(34, IdDocumentGetRequiredSupportSoftwareMinVersion)   \
  X(35, IdDocumentGetRequiredSupportSoftwareType)         \
  X(36, IdDocumentGetTechnology)                          \
  X(37, IdDocumentOpen)                                   \
  X(38, IdDocumentSubmit)                                 \
  X(39, IdGetDownloadedCount)                             \
  X(40, IdGetDownloadedId)                                \
  X(41, IdGetDownloadedPath)                              \
  X(42, IdGetDownloadedRevision)                          \
  X(43, IdGetDownloadedTitle)                             \
  X(44, IdInstall)                                        \
  X(45, IdInstallCancel)                                  \
  X(46, IdInstallCheck)                                   \
  X(47, IdOpen)                                           \
  X(48, IdPing)                                           \
  X(49, IdQueryAddTerm)                                   \
  X(50, IdQueryAddText)                                   \
  X(51, IdQueryCancel)                                    \
  X(52, IdQueryCheck)                                     \
  X(53, IdQueryCloseGroup)                                \
  X(54, IdQueryGetDescription)                            \
  X(55, IdQueryGetHitCount)                               \
  X(56, IdQueryGetId)                                     \
  X(57, IdQueryGetMetadata)                               \
  X(58, IdQueryGetMetadataCount)                          \
  X(59, IdQueryGetRating)                                 \
  X(60, IdQueryGetTitle)                                  \
  X(61, IdQueryGetTotalNumRatings)                        \
  X(62, IdQueryGetType)                                   \
  X(63, IdQueryOpenGroup)                                 \
  X(64, IdQueryRequestMetadata)                           \
  X(65, IdQueryReset)                                     \
  X(66, IdQuerySubmit)                                    \
  X(67, IdSetInstallMacro)                                \
  X(68, IdUninstall)                                      \
  X(69, DkOpenStub)

#endif  // SEEKRELAY_ENTRIES_H_
