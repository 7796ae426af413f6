# Read by ctest after the tests the test programs list (see the end of CMakeLists.txt): the tests that
# run for many seconds under the sanitizers. `ctest -j` starts them first, so that none is left running
# alone at the end of a run while the other cores idle. A name no program lists any more is passed over.
foreach(name
    DataServiceTest.AnExportTakenDuringWritesImportsElsewhere
    HttpServerBody.AnAnswerReadSlowlyIsWrittenPastTheRequestTimeAndOneNotReadEnds
    WebBridgeTest.SizeCapsAndDuplicateHeadersGetTheirStandardAnswers
    BlockingClient.SendTellsNoAnswerFromABodyThatBrokeAfterTheHead
    SettingsService.ASecretServiceThatNeverAnswersGivesAnErrorInTime
    CredentialStore.ABusThatNeverAnswersFailsEachCallInTime
    Migrations.AnUpgradeInterruptedAtAnyStatementEndsAsACleanOneWhenRunAgain)
  set_tests_properties(${name} PROPERTIES COST 100)
endforeach()
