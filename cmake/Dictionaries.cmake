# The dictionaries installed beside the programs, one for each language of
# the interface, made when the programs are built from Debian's word lists
# (packaging/make_dictionary.sh): Dict_eng.txt from wamerican, Dict_deu.txt
# from wngerman, Dict_fra.txt from wfrench, Dict_spa.txt from wspanish and
# Dict_rus.txt from the stems of hunspell-ru. Each word list's notice travels
# with every copy, in the copyright file (cmake/Install.cmake).
#
# For each code of VORTELLO_DICTIONARIES:
#   VORTELLO_DICTIONARY_<code>_KIND     how make_dictionary.sh reads the list
#   VORTELLO_DICTIONARY_<code>_MADE     how the dictionary differs from it,
#                                       for the copyright file
# and the cache entries naming the list and its notice.

set(VORTELLO_DICTIONARIES eng deu fra spa rus)

set(VORTELLO_WORD_LIST /usr/share/dict/american-english CACHE FILEPATH
    "Word list Dict_eng.txt is made from")
set(VORTELLO_WORD_LIST_NOTICE /usr/share/doc/wamerican/copyright CACHE FILEPATH
    "Copyright and permission notice of the word list Dict_eng.txt is made from")
set(VORTELLO_DICTIONARY_eng_KIND english)
set(VORTELLO_DICTIONARY_eng_MADE "by leaving out its possessive forms ending in 's.")

set(VORTELLO_WORD_LIST_DEU /usr/share/dict/ngerman CACHE FILEPATH
    "Word list Dict_deu.txt is made from")
set(VORTELLO_WORD_LIST_DEU_NOTICE /usr/share/doc/wngerman/copyright CACHE FILEPATH
    "Copyright and permission notice of the word list Dict_deu.txt is made from")
set(VORTELLO_DICTIONARY_deu_KIND words)
set(VORTELLO_DICTIONARY_deu_MADE "as it is.")

set(VORTELLO_WORD_LIST_FRA /usr/share/dict/french CACHE FILEPATH
    "Word list Dict_fra.txt is made from")
set(VORTELLO_WORD_LIST_FRA_NOTICE /usr/share/doc/wfrench/copyright CACHE FILEPATH
    "Copyright and permission notice of the word list Dict_fra.txt is made from")
set(VORTELLO_DICTIONARY_fra_KIND words)
set(VORTELLO_DICTIONARY_fra_MADE "as it is.")

set(VORTELLO_WORD_LIST_SPA /usr/share/dict/spanish CACHE FILEPATH
    "Word list Dict_spa.txt is made from")
set(VORTELLO_WORD_LIST_SPA_NOTICE /usr/share/doc/wspanish/copyright CACHE FILEPATH
    "Copyright and permission notice of the word list Dict_spa.txt is made from")
set(VORTELLO_DICTIONARY_spa_KIND words)
set(VORTELLO_DICTIONARY_spa_MADE "as it is.")

set(VORTELLO_WORD_LIST_RUS /usr/share/hunspell/ru_RU.dic CACHE FILEPATH
    "Hunspell dictionary (with its .aff beside it) whose stems make Dict_rus.txt")
set(VORTELLO_WORD_LIST_RUS_NOTICE /usr/share/doc/hunspell-ru/copyright CACHE FILEPATH
    "Copyright and permission notice of the dictionary Dict_rus.txt is made from")
set(VORTELLO_DICTIONARY_rus_KIND hunspell)
set(VORTELLO_DICTIONARY_rus_MADE
    "as the stems of its entries (each once, in its order) without their affix flags, converted to UTF-8 from the encoding its .aff file names.")

# The list and notice of one code, from the cache entries above.
function(vortello_dictionary_sources code list notice)
    if(code STREQUAL "eng")
        set(${list} ${VORTELLO_WORD_LIST} PARENT_SCOPE)
        set(${notice} ${VORTELLO_WORD_LIST_NOTICE} PARENT_SCOPE)
    else()
        string(TOUPPER ${code} upper)
        set(${list} ${VORTELLO_WORD_LIST_${upper}} PARENT_SCOPE)
        set(${notice} ${VORTELLO_WORD_LIST_${upper}_NOTICE} PARENT_SCOPE)
    endif()
endfunction()

set(VORTELLO_DICTIONARY_FILES)
foreach(code IN LISTS VORTELLO_DICTIONARIES)
    vortello_dictionary_sources(${code} list notice)
    set(output ${VORTELLO_RUNTIME_DIR}/Dict_${code}.txt)
    set(depends ${list})
    if(VORTELLO_DICTIONARY_${code}_KIND STREQUAL "hunspell")
        string(REGEX REPLACE "\\.dic$" ".aff" aff ${list})
        list(APPEND depends ${aff})
    endif()
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VORTELLO_RUNTIME_DIR}
        COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/make_dictionary.sh
                ${VORTELLO_DICTIONARY_${code}_KIND} ${list} ${output}
        DEPENDS ${depends} ${PROJECT_SOURCE_DIR}/packaging/make_dictionary.sh
        COMMENT "Making Dict_${code}.txt from ${list}"
        VERBATIM)
    list(APPEND VORTELLO_DICTIONARY_FILES ${output})
endforeach()

# How common each word of Dict_eng.txt is (Dict_eng.common, "word<TAB>level"
# lines), from Debian's scowl lists, whose notice travels with it.
set(VORTELLO_SCOWL_DIR /usr/share/dict/scowl CACHE PATH
    "Folder of the scowl word lists Dict_eng.common is made from")
set(VORTELLO_SCOWL_NOTICE /usr/share/doc/scowl/copyright CACHE FILEPATH
    "Copyright and permission notice of the scowl word lists")
set(VORTELLO_COMMONNESS_FILE ${VORTELLO_RUNTIME_DIR}/Dict_eng.common)
add_custom_command(
    OUTPUT ${VORTELLO_COMMONNESS_FILE}
    COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/make_commonness.sh
            ${VORTELLO_SCOWL_DIR} ${VORTELLO_RUNTIME_DIR}/Dict_eng.txt ${VORTELLO_COMMONNESS_FILE}
    DEPENDS ${VORTELLO_RUNTIME_DIR}/Dict_eng.txt ${VORTELLO_SCOWL_DIR}/english-words.10
            ${PROJECT_SOURCE_DIR}/packaging/make_commonness.sh
    COMMENT "Making Dict_eng.common from ${VORTELLO_SCOWL_DIR}"
    VERBATIM)
list(APPEND VORTELLO_DICTIONARY_FILES ${VORTELLO_COMMONNESS_FILE})
add_custom_target(vortello_dict ALL DEPENDS ${VORTELLO_DICTIONARY_FILES})
# The English one, which vortello-find reads when no dictionary is named.
set(VORTELLO_DICT ${VORTELLO_RUNTIME_DIR}/Dict_eng.txt)
