/*
 * Puts link and system result codes, and the operation that failed, into words. English comes from
 * the link's DescribeResult, and French from the list kept here, which mixes the link's own codes
 * with the platform's serial-port error codes cast to the same 32-bit type. OperationWords names
 * what failed, with its image row when it has one.
 */
#include "update/result_words.h"

#include <iterator>

#include "link/result_names.h"
#include "platform/serial_api.h"
#include "platform/words.h"

namespace {

// Pairs a result code with its French phrase; the English is not stored here because it comes from
// the link.
struct ResultRow {
  std::int32_t code;
  const char* french;
};

// English is the link's (ResultName): one list of codes, the French beside it.
constexpr ResultRow kFrench[] = {
    {kLinkOk, "aucune erreur"},
    {kLinkNotConnected, "le chargeur n'a pas répondu au réveil"},
    {kLinkNoReply, "pas de réponse dans les délais"},
    {kLinkRefused, "l'appareil a refusé la commande"},
    {kLinkNotUnlocked, "programmation commencée avant le déverrouillage"},
    {kLinkAddressOutOfRange, "adresse hors de la mémoire que la mise à jour peut écrire"},
    {kLinkNotProgramming, "le chargeur n'est pas en programmation"},
    {kLinkPortNotOpen, "le port n'est pas ouvert"},
    {kLinkWrongIdentity, "l'appareil n'est pas un chargeur P04"},
    {kLinkRepliesOutOfStep,
     "un octet est venu de l'appareil sans être demandé : ses réponses ne correspondent plus aux "
     "commandes"},
    {kLinkNotHexadecimal, "la réponse n'est pas deux chiffres hexadécimaux"},
    {kImageWithoutEndRecord, "l'image du logiciel se termine sans son enregistrement de fin"},
    {static_cast<std::int32_t>(platform::kErrorFileNotFound), "ce port série n'existe pas"},
    {static_cast<std::int32_t>(platform::kErrorAccessDenied),
     "accès refusé : le port est occupé ou non autorisé"},
    {static_cast<std::int32_t>(platform::kErrorInvalidHandle),
     "le descripteur du port n'est pas valide"},
    {static_cast<std::int32_t>(platform::kErrorNotEnoughMemory), "mémoire insuffisante"},
    {static_cast<std::int32_t>(platform::kErrorGenFailure), "le port ne fonctionne pas"},
    {static_cast<std::int32_t>(platform::kErrorSharingViolation),
     "le port est tenu par un autre programme"},
    {static_cast<std::int32_t>(platform::kErrorInvalidParameter),
     "le port a refusé les réglages de la ligne"},
    {static_cast<std::int32_t>(platform::kErrorSemTimeout), "une écriture a dépassé son délai"},
    {static_cast<std::int32_t>(platform::kErrorOperationAborted), "le transfert a été interrompu"},
    {static_cast<std::int32_t>(platform::kErrorIoDevice), "erreur d'entrée-sortie sur le port"},
    {static_cast<std::int32_t>(platform::kErrorDeviceNotConnected),
     "l'adaptateur n'est pas branché"},
};

// Linear search over the list, where the first row holding the code wins.
const char* FrenchName(std::int32_t code) {
  for (const ResultRow& row : kFrench) {
    if (row.code == code) return row.french;
  }
  // Any code that is not listed, such as another system error, falls back to this generic phrase,
  // and ResultWords still appends the number.
  return "erreur du système";
}

}  // namespace

std::string ResultWords(std::int32_t code, std::int32_t language) {
  // Every language but French takes the link's English description as it is, with no number added
  // here.
  if (language != platform::kFrench) return DescribeResult(code);
  // The code follows the phrase in parentheses, so even the generic fallback still tells which
  // error it was.
  return std::string(FrenchName(code)) + " (" + std::to_string(code) + ")";
}

std::string OperationWords(const LinkOperation& operation, std::int32_t language) {
  static constexpr platform::WordPair kRow = {"%s, ligne %s", "%s, row %s"};
  // A row of 0 or less means the operation had no image row, so its name stands alone.
  if (operation.row <= 0) return operation.name;
  // For WriteProgramWord at row 4 this gives "WriteProgramWord, row 4" in English and
  // "WriteProgramWord, ligne 4" in French, because the pair holds French first.
  return platform::Fill(kRow, language, {operation.name, std::to_string(operation.row)});
}
