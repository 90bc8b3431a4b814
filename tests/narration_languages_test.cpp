// The narration in every language of po/: the desktop's catalog (the
// build's compiled catalogs, chosen as gettext chooses, with LANGUAGE
// over a German locale the test makes itself) filling the phrasebook, and
// the sentences of a won and a lost game told with it.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "narration.h"
#include "narration_states.h"
#include "phrases.h"
#include "platform.h"

namespace {

// Sets variable to value for the scope's life, then puts back what it was.
class ScopedVariable {
public:
    ScopedVariable(const char* variable, const char* value) : variable_(variable) {
        if (const char* old = std::getenv(variable)) {
            old_ = old;
        }
        if (value != nullptr) {
            setenv(variable, value, 1);
        } else {
            unsetenv(variable);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(variable_, old_->c_str(), 1);
        } else {
            unsetenv(variable_);
        }
    }

private:
    const char* variable_;
    std::optional<std::string> old_;
};

// A locale other than C, in which gettext takes LANGUAGE: German, made
// once by localedef into a scratch folder that LOCPATH names for the rest
// of the run, as the machine may have generated none. C.UTF-8 will not
// do everywhere: Debian 12's glibc (2.36) takes LANGUAGE there, Debian
// 13's and testing's take it for C and ignore LANGUAGE. Empty when
// localedef could not make it.
const char* GermanLocale() {
    static const std::string made = [] {
        char folder[] = "/tmp/zorvik-locale-XXXXXX";
        if (mkdtemp(folder) == nullptr) {
            return std::string();
        }
        const std::string locale = std::string(folder) + "/de_DE.UTF-8";
        // localedef exits with 1 on warnings about its source; the folder tells.
        const std::string command = std::string(ZORVIK_LOCALEDEF) + " -i de_DE -f UTF-8 " +
                                    locale + " >/dev/null 2>&1";
        [[maybe_unused]] const int status = std::system(command.c_str());
        if (!std::filesystem::exists(locale + "/LC_MESSAGES")) {
            return std::string();
        }
        setenv("LOCPATH", folder, 1);
        static std::string made_folder = folder;
        std::atexit([] { std::filesystem::remove_all(made_folder); });
        return std::string("de_DE.UTF-8");
    }();
    return made.c_str();
}

const char* FromCatalog(const PhraseSource& source, int count, void*) {
    return CatalogText(source.key, source.english_plural, count);
}

// The phrasebook the game would fill with locale and LANGUAGE set so;
// translated, when given, counts each message the catalog translates.
Phrasebook PhrasebookFor(const char* locale, const char* language) {
    const ScopedVariable all("LC_ALL", locale);
    const ScopedVariable languages("LANGUAGE", language);
    Phrasebook book;
    FillPhrasebook(book, OpenCatalog(ZORVIK_CATALOG_DIR), FromCatalog, nullptr);
    CloseCatalog();
    return book;
}

Phrasebook PhrasebookFor(const char* language) { return PhrasebookFor(GermanLocale(), language); }

struct GameStep {
    GameState before;
    GameState after;
    NarratedInput input;
};

// A game won in three rows and one lost in ten, each with a new game, a
// colour chosen, a peg placed, a submit with empty slots and the state
// said again.
const std::vector<GameStep>& WonAndLostGame() {
    static const std::vector<GameStep> steps = [] {
        std::vector<GameStep> built{
            {Won(7), Composing(10, 1, {}), NarratedInput::kNewGame},
            {Composing(10, 1, {}), Composing(10, 3, {}), NarratedInput::kPlay},
            {Composing(10, 3, {}), Composing(10, 3, {0, 3, 0, 0}), NarratedInput::kPlay},
            {Composing(10, 3, {0, 3, 0, 0}), Composing(10, 3, {0, 3, 0, 0}),
             NarratedInput::kSubmit},
            {Composing(10, 1, {1, 1, 2, 2}), Composing(9, 1, {}), NarratedInput::kSubmit},
            {Composing(9, 1, {3, 3, 4, 4}), Composing(8, 1, {}), NarratedInput::kSubmit},
            {Composing(8, 6, {6, 0, 0, 0}), Composing(8, 6, {6, 0, 0, 0}),
             NarratedInput::kTellAgain},
            {Composing(8, 6, kSecret), Won(7), NarratedInput::kSubmit},
            {Won(7), Won(7), NarratedInput::kPlay},
            {Won(7), Composing(10, 1, {}), NarratedInput::kNewGame},
        };
        for (Sint32 row = kFirstRow; row >= 2; --row) {
            built.push_back({Composing(row, 2, {2, 2, 4, 4}), Composing(row - 1, 2, {}),
                             NarratedInput::kSubmit});
        }
        built.push_back({Composing(1, 2, {2, 2, 4, 4}), Composing(0, 2, {}), NarratedInput::kSubmit});
        return built;
    }();
    return steps;
}

std::vector<std::string> Tell(const Phrasebook& book, const std::vector<GameStep>& steps) {
    std::vector<std::string> said;
    Narration narration{};
    for (const GameStep& step : steps) {
        Sentence sentence;
        Narrate(book, step.before, step.after, {step.input}, narration, sentence);
        said.emplace_back(sentence.data());
    }
    return said;
}

// The sentences of the won game and of the ending of the lost one, in
// the order of WonAndLostGame's first nine steps and its last.
struct LanguageCase {
    const char* language;  // as LANGUAGE names it
    const char* tag;       // the tag the phrasebook carries
    std::vector<std::string> won;
    std::string lost_ending;
};

const LanguageCase kLanguageCases[] = {
    {"de",
     "de",
     {"Neues Spiel: zehn Reihen, um vier Stecker in acht Farben zu finden.", "Rot.",
      "Feld 2, rot.", "Felder 1, 3 und 4 sind leer.",
      "Reihe 1: schwarz, schwarz, weiß, weiß. 0 schwarz, 0 weiß. Noch 9 Reihen.",
      "Reihe 2: rot, rot, grün, grün. 1 schwarz, 1 weiß. Noch 8 Reihen.",
      "Gewählte Farbe: blau. Reihe 3, jetzt: blau, leer, leer, leer. Reihe 1: schwarz, schwarz, "
      "weiß, weiß. 0 schwarz, 0 weiß. Reihe 2: rot, rot, grün, grün. 1 schwarz, 1 weiß.",
      "Reihe 3: rot, grün, blau, gelb. 4 schwarz. Gewonnen in 3 Reihen.",
      "Das Spiel ist vorbei. Drücke n für ein neues Spiel."},
     "Reihe 10: weiß, weiß, grün, grün. 0 schwarz, 1 weiß. Verloren. Der Code war rot, grün, "
     "blau, gelb."},
    {"fr",
     "fr",
     {"Nouvelle partie : dix rangées pour trouver quatre pions parmi huit couleurs.", "Rouge.",
      "Case 2, rouge.", "Les cases 1, 3 et 4 sont vides.",
      "Rangée 1 : noir, noir, blanc, blanc. Noirs : 0, blancs : 0. Il reste 9 rangées.",
      "Rangée 2 : rouge, rouge, vert, vert. Noirs : 1, blancs : 1. Il reste 8 rangées.",
      "Couleur choisie : bleu. Rangée 3, en cours : bleu, vide, vide, vide. Rangée 1 : noir, "
      "noir, blanc, blanc. Noirs : 0, blancs : 0. Rangée 2 : rouge, rouge, vert, vert. "
      "Noirs : 1, blancs : 1.",
      "Rangée 3 : rouge, vert, bleu, jaune. Noirs : 4. Gagné en 3 rangées.",
      "La partie est terminée. Appuyez sur n pour une nouvelle partie."},
     "Rangée 10 : blanc, blanc, vert, vert. Noirs : 0, blancs : 1. Perdu. Le code était rouge, "
     "vert, bleu, jaune."},
    {"pt_BR",
     "pt-BR",
     {"Novo jogo: dez linhas para descobrir quatro pinos de oito cores.", "Vermelho.",
      "Casa 2, vermelho.", "As casas 1, 3 e 4 estão vazias.",
      "Linha 1: preto, preto, branco, branco. Pretos: 0, brancos: 0. Faltam 9 linhas.",
      "Linha 2: vermelho, vermelho, verde, verde. Pretos: 1, brancos: 1. Faltam 8 linhas.",
      "Cor escolhida: azul. Linha 3, agora: azul, vazio, vazio, vazio. Linha 1: preto, preto, "
      "branco, branco. Pretos: 0, brancos: 0. Linha 2: vermelho, vermelho, verde, verde. "
      "Pretos: 1, brancos: 1.",
      "Linha 3: vermelho, verde, azul, amarelo. Pretos: 4. Você venceu em 3 linhas.",
      "O jogo acabou. Aperte n para um novo jogo."},
     "Linha 10: branco, branco, verde, verde. Pretos: 0, brancos: 1. Você perdeu. O código era "
     "vermelho, verde, azul, amarelo."},
    {"ru",
     "ru",
     {"Новая игра: десять рядов, чтобы найти четыре фишки восьми цветов.", "Красный.",
      "Ячейка 2, красный.", "Ячейки 1, 3 и 4 пусты.",
      "Ряд 1: чёрный, чёрный, белый, белый. Чёрных: 0, белых: 0. Осталось 9 рядов.",
      "Ряд 2: красный, красный, зелёный, зелёный. Чёрных: 1, белых: 1. Осталось 8 рядов.",
      "Выбранный цвет: синий. Ряд 3, сейчас: синий, пусто, пусто, пусто. Ряд 1: чёрный, чёрный, "
      "белый, белый. Чёрных: 0, белых: 0. Ряд 2: красный, красный, зелёный, зелёный. "
      "Чёрных: 1, белых: 1.",
      "Ряд 3: красный, зелёный, синий, жёлтый. Чёрных: 4. Победа за 3 ряда.",
      "Игра окончена. Нажмите n, чтобы начать новую."},
     "Ряд 10: белый, белый, зелёный, зелёный. Чёрных: 0, белых: 1. Поражение. Код был таким: "
     "красный, зелёный, синий, жёлтый."},
};

// Every language of po/LINGUAS, as LANGUAGE names it.
const char* const kLanguages[] = {"de", "es", "fr", "it", "pl", "pt_BR", "ru"};

// The messages a language may well write as English does: the lists of
// numbers and pegs, and colours' names that are the same words.
bool MayMatchEnglish(Phrase phrase) {
    switch (phrase) {
        case Phrase::kFourPegs:
        case Phrase::kCyan:
        case Phrase::kMagenta:
        case Phrase::kCyanChosen:
        case Phrase::kMagentaChosen:
            return true;
        default:
            return false;
    }
}

}  // namespace

TEST(NarrateLanguages, TellsAWonAndALostGameInEachLanguage) {
    ASSERT_STRNE(GermanLocale(), "") << "localedef could not make de_DE.UTF-8";
    for (const LanguageCase& test : kLanguageCases) {
        const Phrasebook book = PhrasebookFor(test.language);
        EXPECT_STREQ(book.language.data(), test.tag) << test.language;
        const std::vector<std::string> said = Tell(book, WonAndLostGame());
        for (std::size_t step = 0; step < test.won.size(); ++step) {
            EXPECT_EQ(said[step], test.won[step]) << test.language << ", step " << step;
        }
        EXPECT_EQ(said.back(), test.lost_ending) << test.language;
    }
}

// Every message of every language is in its catalog, at every count, and
// a sentence is never the English one.
TEST(NarrateLanguages, EveryMessageIsTranslated) {
    ASSERT_STRNE(GermanLocale(), "") << "localedef could not make de_DE.UTF-8";
    for (const char* language : kLanguages) {
        const ScopedVariable all("LC_ALL", GermanLocale());
        const ScopedVariable languages("LANGUAGE", language);
        EXPECT_STRNE(OpenCatalog(ZORVIK_CATALOG_DIR), "en") << language;
        for (int index = 0; index < kPhraseCount; ++index) {
            const auto phrase = static_cast<Phrase>(index);
            const PhraseSource& source = SourceOf(phrase);
            for (int count = 0; count <= kLargestCount; ++count) {
                const char* text = CatalogText(source.key, source.english_plural, count);
                ASSERT_NE(text, nullptr) << language << ": " << source.english << " at " << count;
                EXPECT_TRUE(SameArguments(PhraseText(EnglishPhrasebook(), phrase, count), text))
                    << language << ": " << text;
                if (!MayMatchEnglish(phrase)) {
                    EXPECT_STRNE(text, source.english) << language;
                    if (source.english_plural != nullptr) {
                        EXPECT_STRNE(text, source.english_plural) << language;
                    }
                }
            }
        }
        CloseCatalog();
    }
}

// A row scored with left rows left, and the game won in rows rows.
GameStep ScoredLeaving(Sint32 left) {
    return {Composing(left + 1, 1, {1, 1, 1, 1}), Composing(left, 1, {}), NarratedInput::kSubmit};
}

GameStep WonIn(Sint32 rows) {
    return {Composing(kFirstRow + 1 - rows, 5, kSecret), Won(kFirstRow - rows),
            NarratedInput::kSubmit};
}

// Polish and Russian say one, a few and many rows each their own way.
TEST(NarrateLanguages, PolishAndRussianHaveThreePluralForms) {
    struct PluralCase {
        const char* language;
        GameStep step;
        const char* sentence_end;
    };
    const PluralCase cases[] = {
        {"pl", ScoredLeaving(1), "Został 1 rząd."},
        {"pl", ScoredLeaving(2), "Zostały 2 rzędy."},
        {"pl", ScoredLeaving(5), "Zostało 5 rzędów."},
        {"pl", WonIn(1), "Wygrana w 1 rzędzie."},
        {"pl", WonIn(3), "Wygrana w 3 rzędach."},
        {"ru", ScoredLeaving(1), "Остался 1 ряд."},
        {"ru", ScoredLeaving(2), "Осталось 2 ряда."},
        {"ru", ScoredLeaving(5), "Осталось 5 рядов."},
        {"ru", WonIn(1), "Победа за 1 ряд."},
        {"ru", WonIn(3), "Победа за 3 ряда."},
        {"ru", WonIn(5), "Победа за 5 рядов."},
    };
    for (const PluralCase& test : cases) {
        const std::string said = Tell(PhrasebookFor(test.language), {test.step})[0];
        EXPECT_TRUE(said.ends_with(std::string(" ") + test.sentence_end))
            << test.language << ": " << said;
    }
}

// As glibc's gettext chooses: LANGUAGE counts over C.UTF-8 but not over
// C, a language without a catalog gives way to the next, and a locale
// the machine has not generated is English whatever LANGUAGE says.
TEST(NarrateLanguages, TheLanguageIsChosenAsGettextChoosesIt) {
    struct ChoiceCase {
        const char* locale;
        const char* language;
        const char* tag;
        const char* new_game;
    };
    const ChoiceCase cases[] = {
        {GermanLocale(), "sv", "en", "New game: ten rows to find four pegs of eight colours."},
        {GermanLocale(), "sv:it", "it", "Nuova partita: dieci righe per trovare quattro pioli di otto colori."},
        {GermanLocale(), nullptr, "de", "Neues Spiel: zehn Reihen, um vier Stecker in acht Farben zu finden."},
        {"C", "de", "en", "New game: ten rows to find four pegs of eight colours."},
        {"xx_YY.UTF-8", "de", "en", "New game: ten rows to find four pegs of eight colours."},
        {"C.UTF-8", nullptr, "en", "New game: ten rows to find four pegs of eight colours."},
    };
    for (const ChoiceCase& test : cases) {
        const Phrasebook book = PhrasebookFor(test.locale, test.language);
        const std::string name = std::string(test.locale) + " " +
                                 (test.language != nullptr ? test.language : "(no LANGUAGE)");
        EXPECT_STREQ(book.language.data(), test.tag) << name;
        EXPECT_EQ(Tell(book, {{Won(7), Composing(10, 1, {}), NarratedInput::kNewGame}})[0],
                  test.new_game)
            << name;
    }
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "C") << "CloseCatalog leaves it";
}

// A catalog whose text takes other arguments than the English (a spoilt
// or hostile .mo) is never handed to printf: the English stands.
TEST(NarrateLanguages, ATextWithOtherArgumentsIsNotUsed) {
    struct ArgumentCase {
        const char* english;
        const char* format;
        bool same;
    };
    const ArgumentCase cases[] = {
        {"Slot %d, %s.", "Feld %d, %s.", true},
        {"Slot %d, %s.", "%2$s im Feld %1$d.", true},
        {"Slot %d, %s.", "Feld %s, %d.", false},
        {"Slot %d, %s.", "Feld %d.", false},
        {"Slot %d, %s.", "Feld %d, %s, %s.", false},
        {"Slot %d, %s.", "Feld %d, %n.", false},
        {"Slot %d, %s.", "Feld %1$d, %s.", false},
        {"Row %d: %s.", "Reihe %d: %s (100 %%).", true},
        {"Row %d: %s.", "Reihe %9$d: %s.", false},
    };
    for (const ArgumentCase& test : cases) {
        EXPECT_EQ(SameArguments(test.english, test.format), test.same) << test.format;
    }
    Phrasebook book;
    FillPhrasebook(
        book, "xx",
        [](const PhraseSource& source, int, void*) -> const char* {
            return source.english == std::string("Slot %d, %s.") ? "Feld %s, %s." : nullptr;
        },
        nullptr);
    EXPECT_STREQ(PhraseText(book, Phrase::kSlotPlaced), "Slot %d, %s.");
    EXPECT_STREQ(book.language.data(), "xx");
}

// Ten scored rows said again in Russian, two bytes a letter, fit whole.
TEST(NarrateLanguages, TheLongestStateFitsInEveryLanguage) {
    for (const char* language : kLanguages) {
        const Phrasebook book = PhrasebookFor(language);
        Narration narration{};
        for (Sint32 row = kFirstRow; row >= 1; --row) {
            Sentence sentence;
            Narrate(book, Composing(row, 8, {8, 8, 8, 8}), Composing(row - 1, 8, {}),
                    {NarratedInput::kSubmit}, narration, sentence);
        }
        Sentence sentence;
        Narrate(book, Composing(0, 8, {}), Composing(0, 8, {}), {NarratedInput::kTellAgain},
                narration, sentence);
        const std::string said(sentence.data());
        const std::string last_row = Tell(book, {{Composing(1, 8, {8, 8, 8, 8}),
                                                  Composing(0, 8, {}), NarratedInput::kSubmit}})[0];
        // The tenth row's own sentence, less the loss, ends the state.
        const std::string row_ten = last_row.substr(0, last_row.find(". ", last_row.find(". ") + 2) + 1);
        EXPECT_TRUE(said.ends_with(row_ten)) << language << ": " << said;
    }
}
