-- What the package needs beyond what wixl writes, as msibuild runs it on the package wixl made.
-- One statement per paragraph. Custom action types: 18 runs the installed program, 34 a program
-- of the system in a folder; +64 goes on whatever it returns, +256 only on a rollback, +1024 runs
-- in the installer's script (deferred), +2048 as the system rather than the user.

-- http.ini is the administrator's: never overwritten (128), never removed (16), 64-bit (256).
UPDATE `Component` SET `Attributes` = 400 WHERE `Component` = 'Settings'

-- PORT goes into http.ini only when it is given, and stays there.
UPDATE `Component` SET `Attributes` = 272, `Condition` = 'PORT' WHERE `Component` = 'PortSetting'

CREATE TABLE `IniFile` (`IniFile` CHAR(72) NOT NULL, `FileName` CHAR(255) NOT NULL LOCALIZABLE, `DirProperty` CHAR(72), `Section` CHAR(96) NOT NULL LOCALIZABLE, `Key` CHAR(128) NOT NULL LOCALIZABLE, `Value` CHAR(255) NOT NULL LOCALIZABLE, `Action` SHORT NOT NULL, `Component_` CHAR(72) NOT NULL PRIMARY KEY `IniFile`)

INSERT INTO `IniFile` (`IniFile`, `FileName`, `DirProperty`, `Section`, `Key`, `Value`, `Action`, `Component_`) VALUES ('BindPort', 'http.ini', 'SETTINGSDIR', 'Defaults', 'BindPort', '[PORT]', 0, 'PortSetting')

INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteIniValues', 5100)

-- The older package goes before anything of the newer is installed, so its uninstall, which
-- stops and removes the service, cannot touch the newer one's service.
UPDATE `InstallExecuteSequence` SET `Sequence` = 1450 WHERE `Action` = 'RemoveExistingProducts'

INSERT INTO `LaunchCondition` (`Condition`, `Description`) VALUES ('Installed OR SERVICEACCOUNT~="LocalSystem" OR SERVICEACCOUNT~="NT SERVICE\HTTPServerForCorvane"', 'SERVICEACCOUNT takes LocalSystem or NT SERVICE\HTTPServerForCorvane.')

INSERT INTO `LaunchCondition` (`Condition`, `Description`) VALUES ('Installed OR NOT PORT OR (PORT >= 1 AND PORT <= 65535)', 'PORT takes a TCP port, 1 to 65535.')

UPDATE `Property` SET `Value` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;PORT;SERVICEACCOUNT;REMOVESETTINGS' WHERE `Property` = 'SecureCustomProperties'

-- Uninstalling (also the older package in an upgrade): the service stopped (waiting for it) and
-- removed before its program is, and the firewall rule.
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('UninstallService', 3154, 'ProgramExe', '--uninstall-service')

INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('UninstallService', 'REMOVE~="ALL"', 1510)

INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('RemoveFirewallRule', 3170, 'TARGETDIR', '"[System64Folder]netsh.exe" advfirewall firewall delete rule name="Corvane web tools"')

INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('RemoveFirewallRule', 'REMOVE~="ALL"', 1520)

-- REMOVESETTINGS=1: the settings folder, http.ini, audit trail and logs, once the rest is gone;
-- never in an upgrade.
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('RemoveSettings', 3170, 'TARGETDIR', '"[System64Folder]cmd.exe" /c rmdir /s /q "[SETTINGSDIR]."')

INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('RemoveSettings', 'REMOVE~="ALL" AND REMOVESETTINGS=1 AND NOT UPGRADINGPRODUCTCODE', 3610)

-- Installing: the service (undone should the install fail later), the settings folder for its
-- virtual account, the firewall rule for the program on the domain and private networks, and,
-- once http.ini holds PORT, the service started.
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('RollbackInstallService', 3410, 'ProgramExe', '--uninstall-service')

INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('RollbackInstallService', 'NOT Installed', 4010)

INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('InstallService', 3090, 'ProgramExe', '--install-service --account "[SERVICEACCOUNT]"')

INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('InstallService', 'NOT Installed', 4011)

INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('GrantSettingsToService', 3170, 'TARGETDIR', '"[System64Folder]icacls.exe" "[SETTINGSDIR]." /grant "NT SERVICE\HTTPServerForCorvane:(OI)(CI)M"')

INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('GrantSettingsToService', 'NOT Installed AND SERVICEACCOUNT~="NT SERVICE\HTTPServerForCorvane"', 4012)

INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('AddFirewallRule', 3170, 'TARGETDIR', '"[System64Folder]netsh.exe" advfirewall firewall add rule name="Corvane web tools" dir=in action=allow program="[INSTALLDIR]corvane-http.exe" enable=yes profile=domain,private')

INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('AddFirewallRule', 'NOT Installed', 4013)

INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('StartService', 3154, 'ProgramExe', '--start-service')

INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('StartService', 'NOT Installed', 5110)
